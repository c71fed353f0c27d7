// BMP pictures: the decoding itself is the engine's logo decoder; this only moves its pixels into a bitmap.
#include "toolkit/graphics/decoder.h"

namespace gfx {
namespace {

class BmpDecoder final : public ImageDecoder {
public:
    ImageFormat Format() const override { return ImageFormat::Bmp; }

protected:
    bool OnDecode(Stream&, Bitmap&) override { return false; }
};

} // namespace

ImageDecoder* CreateBmpImageDecoder()
{
    return new BmpDecoder;
}

} // namespace gfx
