// JPEG files as a logo may be, damaged in any way.
#include "engine/post/jpeg_decoder.h"
#include "tests/fuzz/fuzz.h"

void FuzzOneInput(ByteSpan input)
{
    PictureBuffer buffer;
    uint32_t width = 0;
    uint32_t height = 0;
    if (!EFI_ERROR(DecodeJpegImage(input, buffer, height, width)) &&
        buffer.size < size_t{width} * height * sizeof(EFI_GRAPHICS_OUTPUT_BLT_PIXEL))
        __builtin_trap();
    FreePoolBuffer(buffer.pixels);
}
