// Pixel memory for bitmaps. A page change lets go of the surfaces of the page that goes and makes those of the page
// that comes, mostly of the same sizes, and the firmware's pool is slow at blocks of that size; so a freed block waits
// here, up to a bound, for the next bitmap that fits in it.
#pragma once

#include <cstddef>

namespace gfx {

// A block of at least `bytes`, whose size `taken` receives; not filled. Null without memory: the spare blocks are
// let go first and the pool asked again.
void* TakePixelBlock(size_t bytes, size_t& taken);
// Keeps the block of that size for later, or frees it when the spare blocks are at their bound.
void GivePixelBlock(void* block, size_t bytes);
// Frees every spare block, as when the screen closes.
void ReleaseSparePixelBlocks();
size_t SparePixelBytes();

} // namespace gfx
