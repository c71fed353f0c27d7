// Picks the decoder for a picture by its content: the registered factories first, then the toolkit's JPEG decoder
// for FF D8 FF, then PNG, and BMP for everything else.
#pragma once

#include "toolkit/graphics/decoder.h"

// The caller owns the decoder; null only without memory.
gfx::ImageDecoder* CreateImageDecoder(gfx::Stream& stream);

// Decodes a whole stream into the bitmap; false leaves the bitmap as it was.
bool DecodeStream(gfx::Stream& stream, gfx::Bitmap& bitmap);
