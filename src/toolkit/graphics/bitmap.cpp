#include "toolkit/graphics/bitmap.h"

#include "toolkit/graphics/pixel_blocks.h"

#include <cairo.h>
#include <cstring>

namespace gfx {

Color Premultiply(Color color)
{
    const uint32_t alpha = AlphaOf(color);
    const auto scale = [alpha](uint8_t channel) { return static_cast<uint8_t>((channel * alpha + 127) / 255); };
    return MakeColor(static_cast<uint8_t>(alpha), scale(RedOf(color)), scale(GreenOf(color)), scale(BlueOf(color)));
}

Color Unpremultiply(uint32_t pixel)
{
    const uint32_t alpha = AlphaOf(pixel);
    if (alpha == 0)
        return 0;
    const auto scale = [alpha](uint8_t channel) {
        return static_cast<uint8_t>(std::min<uint32_t>(255, (channel * 255 + alpha / 2) / alpha));
    };
    return MakeColor(static_cast<uint8_t>(alpha), scale(RedOf(pixel)), scale(GreenOf(pixel)), scale(BlueOf(pixel)));
}

Bitmap::~Bitmap()
{
    Reset();
}

void Bitmap::Reset()
{
    if (surface)
        cairo_surface_destroy(surface);
    surface = nullptr;
    if (ownsPixels)
        GivePixelBlock(pixels, pixelBytes);
    pixels = nullptr;
    ownsPixels = false;
    pixelBytes = 0;
    width = height = rowBytes = 0;
}

void Bitmap::Swap(Bitmap& other)
{
    std::swap(pixels, other.pixels);
    std::swap(ownsPixels, other.ownsPixels);
    std::swap(pixelBytes, other.pixelBytes);
    std::swap(opaque, other.opaque);
    std::swap(width, other.width);
    std::swap(height, other.height);
    std::swap(rowBytes, other.rowBytes);
    std::swap(surface, other.surface);
}

bool Bitmap::Allocate(int32_t newWidth, int32_t newHeight, Fill fill)
{
    Reset();
    constexpr int32_t largest = 1 << 15;
    if (newWidth <= 0 || newHeight <= 0 || newWidth > largest || newHeight > largest)
        return false;
    const size_t bytes = size_t(newWidth) * size_t(newHeight) * 4;
    pixels = static_cast<uint32_t*>(TakePixelBlock(bytes, pixelBytes));
    if (!pixels)
        return false;
    if (fill == Fill::Zero)
        std::memset(pixels, 0, bytes);
    ownsPixels = true;
    width = newWidth;
    height = newHeight;
    rowBytes = newWidth * 4;
    if (MakeSurface())
        return true;
    Reset();
    return false;
}

bool Bitmap::Wrap(uint32_t* memory, int32_t newWidth, int32_t newHeight, int32_t newRowBytes)
{
    Reset();
    if (!memory || newWidth <= 0 || newHeight <= 0 || newRowBytes < newWidth * 4 || newRowBytes % 4 != 0)
        return false;
    pixels = memory;
    width = newWidth;
    height = newHeight;
    rowBytes = newRowBytes;
    if (MakeSurface())
        return true;
    Reset();
    return false;
}

bool Bitmap::MakeSurface()
{
    if (surface)
        cairo_surface_destroy(surface);
    surface =
        cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(pixels),
                                            opaque ? CAIRO_FORMAT_RGB24 : CAIRO_FORMAT_ARGB32, width, height, rowBytes);
    if (cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS)
        return true;
    cairo_surface_destroy(surface);
    surface = nullptr;
    return false;
}

void Bitmap::SetOpaque(bool value)
{
    if (opaque == value)
        return;
    opaque = value;
    if (pixels && !MakeSurface())
        Reset();
}

void Bitmap::Erase(Color color)
{
    if (!pixels)
        return;
    const uint32_t pixel = Premultiply(color);
    for (int32_t y = 0; y < height; ++y)
        std::fill_n(Row(y), width, pixel);
    MarkChanged();
}

void Bitmap::MarkChanged()
{
    if (surface)
        cairo_surface_mark_dirty(surface);
}

Color Bitmap::At(int32_t x, int32_t y) const
{
    if (!pixels || x < 0 || y < 0 || x >= width || y >= height)
        return 0;
    if (surface)
        cairo_surface_flush(surface);
    const uint32_t pixel = Row(y)[x];
    return opaque ? pixel | 0xFF000000 : Unpremultiply(pixel);
}

_cairo_surface* Bitmap::Surface() const
{
    return surface;
}

} // namespace gfx
