// BMP pictures: the engine's logo decoder reads them; this moves its pixels into an opaque bitmap.
#include "engine/post/bmp_decoder.h"

#include "toolkit/graphics/decoder.h"

#include <cstring>

namespace gfx {
namespace {

class BmpDecoder final : public ImageDecoder {
public:
    ImageFormat GetFormat() const override { return ImageFormat::Bmp; }

protected:
    bool OnDecode(Stream& stream, Bitmap& bitmap) override
    {
        const Bytes file = ReadWholeStream(stream);
        if (file.empty())
            return false;
        PictureBuffer buffer;
        uint32_t height = 0;
        uint32_t width = 0;
        if (EFI_ERROR(DecodeBmpImage({file.data(), file.size()}, buffer, height, width)))
            return false;
        const Owned<EFI_GRAPHICS_OUTPUT_BLT_PIXEL> pixels{buffer.pixels};
        Bitmap decoded;
        decoded.SetOpaque(true);
        if (width > INT32_MAX || height > INT32_MAX || !decoded.Allocate(int32_t(width), int32_t(height)))
            return false;
        for (uint32_t y = 0; y < height; ++y)
            std::memcpy(decoded.Row(int32_t(y)), pixels.get() + size_t(y) * width, size_t(width) * 4);
        decoded.MarkChanged();
        bitmap.Swap(decoded);
        return true;
    }
};

} // namespace

ImageDecoder* CreateBmpImageDecoder()
{
    return new BmpDecoder;
}

} // namespace gfx
