// Pictures as the toolkit is given them, damaged in any way: whichever decoder the content picks must fail or give
// a bitmap of pixels it owns.
#include "tests/fuzz/fuzz.h"
#include "toolkit/image_decoder_factory.h"

void FuzzOneInput(ByteSpan input)
{
    gfx::MemoryStream stream{input};
    gfx::Bitmap bitmap;
    if (DecodeStream(stream, bitmap) && (!bitmap.HasPixels() || bitmap.Width() <= 0 || bitmap.Height() <= 0))
        __builtin_trap();
    if (bitmap.HasPixels())
        (void)bitmap.At(bitmap.Width() - 1, bitmap.Height() - 1);
}
