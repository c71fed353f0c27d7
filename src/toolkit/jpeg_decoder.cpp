#include "toolkit/jpeg_decoder.h"

// Until the decoding steps are shared, no JPEG file is accepted and the fallback picture shows.
bool CJpegImageDecoder::OnDecode(gfx::Stream&, gfx::Bitmap&)
{
    return false;
}
