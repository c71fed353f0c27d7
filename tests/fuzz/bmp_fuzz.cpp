// BMP files as a logo, a picture of the board or a screenshot may be, damaged in any way.
#include "engine/post/bmp_decoder.h"
#include "tests/fuzz/fuzz.h"

void FuzzOneInput(ByteSpan input)
{
    PictureBuffer buffer;
    uint32_t width = 0;
    uint32_t height = 0;
    if (!EFI_ERROR(DecodeBmpImage(input, buffer, height, width)) && (width == 0 || height == 0))
        __builtin_trap();
    FreePoolBuffer(buffer.pixels);
}
