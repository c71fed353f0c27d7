// PNG pictures through libpng, read from a buffer with libpng's own error handling by long jump.
#include "toolkit/graphics/decoder.h"

#include <csetjmp>
#include <cstring>
#include <png.h>

namespace gfx {
namespace {

struct Source {
    const uint8_t* data;
    size_t size;
    size_t position;
};

void ReadFromSource(png_structp png, png_bytep out, size_t length)
{
    auto* source = static_cast<Source*>(png_get_io_ptr(png));
    // The position never passes the size, so the subtraction cannot wrap. png_error does not
    // return: it ends in Fail.
    if (length > source->size - source->position)
        png_error(png, "cut short");
    std::memcpy(out, source->data + source->position, length);
    source->position += length;
}

void Warn(png_structp, png_const_charp) {}

void Fail(png_structp png, png_const_charp)
{
    // libpng requires that its error handler never returns; this jump lands at the setjmp in
    // ReadPng.
    png_longjmp(png, 1);
}

void* Allocate(png_structp, png_alloc_size_t size)
{
    return std::malloc(size);
}

void Free(png_structp, png_voidp block)
{
    std::free(block);
}

// Fills the bitmap with premultiplied pixels, blue first; false on any error of the file.
bool ReadPng(const Bytes& file, Bitmap& decoded, Vector<png_bytep>& rows)
{
    png_structp png = png_create_read_struct_2(PNG_LIBPNG_VER_STRING, nullptr, Fail, Warn, nullptr, Allocate, Free);
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    Source source{file.data(), file.size(), 0};
    // Every later libpng error comes back here. The bitmap and the row list belong to the caller
    // because a long jump runs no destructors; they are released when OnDecode returns.
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
        return false;
    }
    png_set_read_fn(png, &source, ReadFromSource);
    // libpng raises an error for a picture wider or higher than 16384 pixels.
    png_set_user_limits(png, 1 << 14, 1 << 14);
    png_read_info(png, info);
    // These steps bring palette, grey, 16-bit and colour pictures to one layout of four bytes:
    // blue, green, red, alpha. The filler gives pictures without alpha an opaque 0xFF.
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_bgr(png);
    png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    // Must follow the transformations, so that the row size checked below is the one after them.
    png_read_update_info(png, info);
    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    if (png_get_rowbytes(png, info) != size_t(width) * 4 || !decoded.Allocate(int32_t(width), int32_t(height)) ||
        !rows.Resize(height))
        png_error(png, "no room");
    // The rows point into the bitmap itself, so libpng writes there directly; that is why a row
    // must be exactly width x 4 bytes.
    for (png_uint_32 y = 0; y < height; ++y)
        rows[y] = reinterpret_cast<png_bytep>(decoded.Row(int32_t(y)));
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

class PngDecoder final : public ImageDecoder {
public:
    ImageFormat GetFormat() const override { return ImageFormat::Png; }

protected:
    bool OnDecode(Stream& stream, Bitmap& bitmap) override
    {
        const Bytes data = ReadWholeStream(stream);
        Bitmap decoded;
        Vector<png_bytep> rows;
        if (data.empty() || !ReadPng(data, decoded, rows))
            return false;
        // libpng delivers colours not yet multiplied by their alpha, so this pass does it once the
        // whole picture is in.
        for (int32_t y = 0; y < decoded.Height(); ++y) {
            uint32_t* row = decoded.Row(y);
            for (int32_t x = 0; x < decoded.Width(); ++x)
                row[x] = Premultiply(row[x]);
        }
        decoded.MarkChanged();
        // The caller's bitmap changes only here, after every step that can fail.
        bitmap.Swap(decoded);
        return true;
    }
};

} // namespace

ImageDecoder* CreatePngImageDecoder(Stream& stream)
{
    // The eight bytes stay consumed, so the caller must rewind before it decodes or tries another
    // format.
    uint8_t signature[8] = {};
    if (stream.Read(signature, sizeof(signature)) != sizeof(signature) || png_sig_cmp(signature, 0, 8) != 0)
        return nullptr;
    return new PngDecoder;
}

} // namespace gfx
