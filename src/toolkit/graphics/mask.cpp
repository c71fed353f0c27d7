#include "toolkit/graphics/mask.h"

#include <cairo.h>
#include <cmath>
#include <cstring>

namespace gfx {
namespace {

// The widest box whose sums of 8-bit values its reciprocal still divides exactly: 255 x box x box stays below 2^32.
constexpr int32_t MaxBox = 4096;

// The box that three passes need to come close to a Gaussian of the blur's sigma.
int32_t BoxWidth(float radius)
{
    const double sigma = radius * 0.57735 + 0.5;
    return std::max(1, int32_t(std::lround(sigma * 3 * std::sqrt(2 * std::numbers::pi) / 4)));
}

// One pass of a running box sum along lines of `count` values `step` apart. The line is first copied between runs of
// zeros as long as the box, so that the sum runs without a bound check; the division is a multiplication by the
// box's reciprocal, exact for every sum the pass can reach.
void BoxPass(uint8_t* line, int32_t count, int32_t step, int32_t box, uint8_t* scratch)
{
    const int32_t before = box / 2;
    std::memset(scratch, 0, size_t(count) + size_t(box));
    for (int32_t i = 0; i < count; ++i)
        scratch[before + i] = line[i * step];
    const uint64_t reciprocal = (uint64_t{1} << 32) / uint32_t(box) + 1;
    uint32_t sum = 0;
    for (int32_t i = 0; i < box; ++i)
        sum += scratch[i];
    for (int32_t i = 0; i < count; ++i) {
        line[i * step] = uint8_t((sum * reciprocal) >> 32);
        sum += scratch[i + box];
        sum -= scratch[i];
    }
}

} // namespace

int32_t BlurMargin(float radius)
{
    return radius > 0 ? 3 * BoxWidth(radius) / 2 + 1 : 0;
}

CoverageMask::~CoverageMask()
{
    if (surface)
        cairo_surface_destroy(surface);
}

bool CoverageMask::Allocate(int32_t left, int32_t top, int32_t newWidth, int32_t newHeight)
{
    constexpr int32_t largest = 1 << 14;
    if (newWidth <= 0 || newHeight <= 0 || newWidth > largest || newHeight > largest)
        return false;
    rowBytes = cairo_format_stride_for_width(CAIRO_FORMAT_A8, newWidth);
    if (!coverage.Resize(size_t(rowBytes) * size_t(newHeight)))
        return false;
    std::memset(coverage.data(), 0, coverage.size());
    x = left;
    y = top;
    width = newWidth;
    height = newHeight;
    surface = cairo_image_surface_create_for_data(coverage.data(), CAIRO_FORMAT_A8, width, height, rowBytes);
    if (cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS)
        return true;
    cairo_surface_destroy(surface);
    surface = nullptr;
    return false;
}

bool CoverageMask::Wrap(const GlyphImage& glyph, int32_t left, int32_t top, int32_t margin)
{
    if (!Allocate(left - margin, top - margin, glyph.width + 2 * margin, glyph.height + 2 * margin))
        return false;
    for (int32_t row = 0; row < glyph.height; ++row)
        std::memcpy(&coverage[size_t(row + margin) * size_t(rowBytes) + size_t(margin)],
                    glyph.coverage + row * glyph.rowBytes, size_t(glyph.width));
    cairo_surface_mark_dirty(surface);
    return true;
}

void CoverageMask::Blur(float radius, BlurStyle style)
{
    if (!surface || radius <= 0)
        return;
    cairo_surface_flush(surface);
    Bytes original;
    Bytes scratch;
    const int32_t box = BoxWidth(radius);
    if (box > MaxBox || !scratch.Resize(size_t(std::max(width, height)) + size_t(box)) ||
        (style != BlurStyle::Normal && !original.Assign(coverage)))
        return;
    for (int pass = 0; pass < 3; ++pass) {
        for (int32_t row = 0; row < height; ++row)
            BoxPass(&coverage[size_t(row) * size_t(rowBytes)], width, 1, box, scratch.data());
        for (int32_t column = 0; column < width; ++column)
            BoxPass(&coverage[size_t(column)], height, rowBytes, box, scratch.data());
    }
    for (size_t i = 0; i < original.size(); ++i) {
        const uint32_t blurred = coverage[i];
        const uint32_t shape = original[i];
        if (style == BlurStyle::Outer)
            coverage[i] = uint8_t(blurred * (255 - shape) / 255);
        else if (style == BlurStyle::Inner)
            coverage[i] = uint8_t(blurred * shape / 255);
        else
            coverage[i] = uint8_t(std::max(blurred, shape));
    }
    cairo_surface_mark_dirty(surface);
}

bool ApplyColorMatrix(const Bitmap& bitmap, const PixelRect& source, const float* m, Bitmap& result)
{
    const PixelRect area{std::max(0, source.x), std::max(0, source.y),
                         std::min(source.width, bitmap.Width() - std::max(0, source.x)),
                         std::min(source.height, bitmap.Height() - std::max(0, source.y))};
    if (!result.Allocate(area.width, area.height))
        return false;
    cairo_surface_flush(bitmap.Surface());
    const auto clamp = [](float value) { return uint8_t(std::clamp(value, 0.0f, 255.0f)); };
    for (int32_t row = 0; row < area.height; ++row) {
        const uint32_t* in = bitmap.Row(area.y + row) + area.x;
        uint32_t* out = result.Row(row);
        for (int32_t column = 0; column < area.width; ++column) {
            const Color c = bitmap.IsOpaque() ? in[column] | 0xFF000000 : Unpremultiply(in[column]);
            const float r = RedOf(c), g = GreenOf(c), b = BlueOf(c), a = AlphaOf(c);
            const auto channel = [&](int i) {
                return clamp(m[i] * r + m[i + 1] * g + m[i + 2] * b + m[i + 3] * a + m[i + 4]);
            };
            out[column] = Premultiply(MakeColor(channel(15), channel(0), channel(5), channel(10)));
        }
    }
    result.MarkChanged();
    return true;
}

} // namespace gfx
