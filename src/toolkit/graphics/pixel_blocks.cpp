/*
 * Recycles freed pixel blocks through an unordered array of spares, bounded both in slots and in
 * total bytes. A request searches that array for a close fit before it goes to the pool, and a
 * returned block either joins the array or is freed. The bytes counted are the sum over the used
 * slots, so both counters must change together.
 */
#include "toolkit/graphics/pixel_blocks.h"

#include "common/pool.h"

#include <cstdint>

namespace gfx {
namespace {

// Two pages' surfaces at 1024 x 768 take some 6 to 9 MiB.
constexpr size_t SpareBytesLimit = 12 * 1024 * 1024;
constexpr size_t SpareSlots = 256;

struct SpareBlock {
    void* block;
    size_t bytes;
};

SpareBlock Spares[SpareSlots];
size_t SpareCount = 0;
size_t SpareBytes = 0;

} // namespace

void* TakePixelBlock(size_t bytes, size_t& taken)
{
    // The smallest spare block that fits, unless it would waste more than a quarter of itself.
    size_t best = SpareCount;
    for (size_t i = 0; i < SpareCount; ++i) {
        const size_t size = Spares[i].bytes;
        // At most a quarter may be wasted: a request for 3,000,000 bytes accepts a spare of
        // 4,000,000 but not one of 4,100,000.
        if (size >= bytes && size - bytes <= size / 4 && (best == SpareCount || size < Spares[best].bytes))
            best = i;
    }
    if (best < SpareCount) {
        const SpareBlock spare = Spares[best];
        // The last spare fills the gap, which keeps the used slots contiguous.
        Spares[best] = Spares[--SpareCount];
        SpareBytes -= spare.bytes;
        taken = spare.bytes;
        return spare.block;
    }
    void* block = AllocPoolBuffer(bytes);
    if (!block && SpareCount != 0) {
        ReleaseSparePixelBlocks();
        block = AllocPoolBuffer(bytes);
    }
    taken = block ? bytes : 0;
    return block;
}

void GivePixelBlock(void* block, size_t bytes)
{
    if (!block)
        return;
    if (SpareCount == SpareSlots || bytes > SpareBytesLimit - SpareBytes) {
        FreePoolBuffer(block);
        return;
    }
    Spares[SpareCount++] = {block, bytes};
    SpareBytes += bytes;
}

void ReleaseSparePixelBlocks()
{
    while (SpareCount != 0)
        FreePoolBuffer(Spares[--SpareCount].block);
    SpareBytes = 0;
}

size_t SparePixelBytes()
{
    return SpareBytes;
}

} // namespace gfx
