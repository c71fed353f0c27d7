// Uncompressed BMP files of 1, 4, 8, 24 and 32 bits per pixel, stored bottom-up.
#pragma once

#include "common/bytes.h"
#include "engine/post/picture_buffer.h"

// EFI_UNSUPPORTED for a file that is not such a BMP, or whose header, palette or pixels do not lie inside it; then
// nothing stays allocated.
EFI_STATUS DecodeBmpImage(ByteSpan file, PictureBuffer& buffer, uint32_t& height, uint32_t& width);
