/*
 * Copies bytes out of a borrowed span, with a position that never passes its end.
 */
#include "toolkit/graphics/stream.h"

#include <algorithm>
#include <cstring>

namespace gfx {

size_t MemoryStream::Read(void* buffer, size_t length)
{
    const size_t count = std::min(length, data.size() - position);
    // With a null buffer the bytes are skipped, not copied.
    if (buffer && count)
        std::memcpy(buffer, data.data() + position, count);
    position += count;
    return count;
}

bool MemoryStream::Rewind()
{
    position = 0;
    return true;
}

} // namespace gfx
