#include "toolkit/graphics/decoder.h"

#include <array>
#include <cstring>
#include <png.h>

namespace gfx {
namespace {

struct Registry {
    std::array<DecoderFactory, 8> factories{};
    size_t count = 0;
};

Registry& TheRegistry()
{
    static Registry registry;
    return registry;
}

class PngDecoder final : public ImageDecoder {
public:
    ImageFormat Format() const override { return ImageFormat::Png; }

protected:
    bool OnDecode(Stream& stream, Bitmap& bitmap) override
    {
        const Bytes data = ReadWholeStream(stream);
        if (data.empty())
            return false;
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        if (!png_image_begin_read_from_memory(&image, data.data(), data.size()))
            return false;
        // Blue first, as the bitmap keeps it; premultiplied below.
        image.format = PNG_FORMAT_BGRA;
        Bitmap decoded;
        if (image.width > INT32_MAX || image.height > INT32_MAX ||
            !decoded.Allocate(int32_t(image.width), int32_t(image.height))) {
            png_image_free(&image);
            return false;
        }
        if (!png_image_finish_read(&image, nullptr, decoded.Pixels(), decoded.RowBytes(), nullptr))
            return false;
        for (int32_t y = 0; y < decoded.Height(); ++y) {
            uint32_t* row = decoded.Row(y);
            for (int32_t x = 0; x < decoded.Width(); ++x)
                row[x] = Premultiply(row[x]);
        }
        decoded.MarkChanged();
        bitmap.Swap(decoded);
        return true;
    }
};

} // namespace

bool ImageDecoder::Decode(Stream& stream, Bitmap& bitmap)
{
    return stream.Rewind() && OnDecode(stream, bitmap);
}

bool RegisterDecoderFactory(DecoderFactory factory)
{
    Registry& registry = TheRegistry();
    if (!factory || registry.count == registry.factories.size())
        return false;
    registry.factories[registry.count++] = factory;
    return true;
}

std::span<const DecoderFactory> RegisteredDecoderFactories()
{
    return {TheRegistry().factories.data(), TheRegistry().count};
}

ImageDecoder* CreatePngImageDecoder(Stream& stream)
{
    uint8_t signature[8] = {};
    if (stream.Read(signature, sizeof(signature)) != sizeof(signature) || png_sig_cmp(signature, 0, 8) != 0)
        return nullptr;
    return new PngDecoder;
}

Bytes ReadWholeStream(Stream& stream)
{
    Bytes data;
    const size_t length = stream.Length();
    if (length == 0 || !stream.Rewind() || !data.Resize(length))
        return {};
    if (stream.Read(data.data(), length) != length)
        return {};
    return data;
}

} // namespace gfx
