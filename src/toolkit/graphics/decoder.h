// Picture decoders, picked by a stream's content, that fill a bitmap. A failed decode leaves the bitmap alone.
#pragma once

#include "common/vector.h"
#include "toolkit/graphics/bitmap.h"
#include "toolkit/graphics/stream.h"

namespace gfx {

enum class ImageFormat : uint32_t { Unknown = 0, Bmp = 1, Gif = 2, Ico = 3, Jpeg = 4, Png = 5 };

class ImageDecoder : public PoolObject {
public:
    virtual ~ImageDecoder() = default;
    virtual ImageFormat GetFormat() const = 0;
    [[nodiscard]] bool Decode(Stream& stream, Bitmap& bitmap);

protected:
    virtual bool OnDecode(Stream& stream, Bitmap& bitmap) = 0;
};

// A factory looks at the stream's start and makes its decoder, or gives null.
using DecoderFactory = ImageDecoder* (*)(Stream& stream);

// Factories that are asked before the built-in ones, in the order they were added. False when the list is full.
bool RegisterDecoderFactory(DecoderFactory factory);
std::span<const DecoderFactory> RegisteredDecoderFactories();

ImageDecoder* CreatePngImageDecoder(Stream& stream);
// Always made; it refuses what is no BMP file when it decodes.
ImageDecoder* CreateBmpImageDecoder();

// The whole stream in one pool block; empty when it is empty or cannot be read.
Bytes ReadWholeStream(Stream& stream);

} // namespace gfx
