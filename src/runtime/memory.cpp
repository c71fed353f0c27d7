// The mem* functions. They move whole frames, and plain wide loops are quick on real and on emulated processors
// alike, which the string instructions are not.
#include <cstdint>
#include <cstring>

namespace {

using Word [[gnu::may_alias, gnu::aligned(1)]] = uint64_t;

constexpr size_t WordsPerBlock = 4;
constexpr size_t BlockSize = WordsPerBlock * sizeof(Word);

// Reads the whole block before it writes, so the two may overlap.
inline void MoveBlock(uint8_t* to, const uint8_t* from)
{
    const auto* source = reinterpret_cast<const Word*>(from);
    const uint64_t a = source[0], b = source[1], c = source[2], d = source[3];
    auto* destination = reinterpret_cast<Word*>(to);
    destination[0] = a;
    destination[1] = b;
    destination[2] = c;
    destination[3] = d;
}

} // namespace

extern "C" {

void* memmove(void* destination, const void* source, size_t size)
{
    auto* to = static_cast<uint8_t*>(destination);
    const auto* from = static_cast<const uint8_t*>(source);
    if (reinterpret_cast<uintptr_t>(to) - reinterpret_cast<uintptr_t>(from) >= size) {
        for (; size >= BlockSize; size -= BlockSize, to += BlockSize, from += BlockSize)
            MoveBlock(to, from);
        while (size-- > 0)
            *to++ = *from++;
    } else {
        for (; size >= BlockSize; size -= BlockSize)
            MoveBlock(to + size - BlockSize, from + size - BlockSize);
        while (size-- > 0)
            to[size] = from[size];
    }
    return destination;
}

void* memcpy(void* destination, const void* source, size_t size)
{
    return memmove(destination, source, size);
}

void* memset(void* destination, int value, size_t size)
{
    auto* to = static_cast<uint8_t*>(destination);
    const uint64_t pattern = static_cast<uint8_t>(value) * 0x0101010101010101;
    for (; size >= BlockSize; size -= BlockSize, to += BlockSize) {
        auto* words = reinterpret_cast<Word*>(to);
        words[0] = words[1] = words[2] = words[3] = pattern;
    }
    while (size-- > 0)
        *to++ = static_cast<uint8_t>(value);
    return destination;
}

int memcmp(const void* first, const void* second, size_t size)
{
    const auto* a = static_cast<const uint8_t*>(first);
    const auto* b = static_cast<const uint8_t*>(second);
    for (size_t i = 0; i < size; ++i) {
        if (a[i] != b[i])
            return a[i] - b[i];
    }
    return 0;
}

void* memchr(const void* memory, int value, size_t size)
{
    for (const auto* byte = static_cast<const uint8_t*>(memory); size-- > 0; ++byte) {
        if (*byte == static_cast<uint8_t>(value))
            return const_cast<uint8_t*>(byte);
    }
    return nullptr;
}

} // extern "C"
