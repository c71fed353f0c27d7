// The toolkit's baseline JPEG decoder: JFIF files of three components with 4:4:4 or 4:2:0 sampling.
#pragma once

#include "toolkit/graphics/decoder.h"

class CJpegImageDecoder final : public gfx::ImageDecoder {
public:
    gfx::ImageFormat GetFormat() const override { return gfx::ImageFormat::Jpeg; }

protected:
    bool OnDecode(gfx::Stream& stream, gfx::Bitmap& bitmap) override;
};
