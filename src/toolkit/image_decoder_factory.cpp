/*
 * Chooses a decoder by letting the candidates look at the first bytes, then runs the chosen one
 * over the stream and deletes it. A rewind follows every look, so the next candidate and the
 * decoder itself start at the first byte.
 */
#include "toolkit/image_decoder_factory.h"

#include "toolkit/jpeg_decoder.h"

gfx::ImageDecoder* CreateImageDecoder(gfx::Stream& stream)
{
    for (const gfx::DecoderFactory factory : gfx::RegisteredDecoderFactories()) {
        gfx::ImageDecoder* decoder = factory(stream);
        stream.Rewind();
        if (decoder)
            return decoder;
    }
    uint8_t start[3] = {};
    const bool jpeg = stream.Read(start, 3) == 3 && start[0] == 0xFF && start[1] == 0xD8 && start[2] == 0xFF;
    stream.Rewind();
    if (jpeg)
        return new CJpegImageDecoder;
    gfx::ImageDecoder* png = gfx::CreatePngImageDecoder(stream);
    stream.Rewind();
    if (png)
        return png;
    // BMP is not tested for, so data of an unknown kind also ends up with this decoder.
    return gfx::CreateBmpImageDecoder();
}

bool DecodeStream(gfx::Stream& stream, gfx::Bitmap& bitmap)
{
    gfx::ImageDecoder* decoder = CreateImageDecoder(stream);
    if (!decoder)
        return false;
    const bool decoded = decoder->Decode(stream, bitmap);
    delete decoder;
    return decoded;
}
