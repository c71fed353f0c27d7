// Views of memory as bytes.
#pragma once

#include <cstdint>
#include <cstring>
#include <span>
#include <type_traits>

using ByteSpan = std::span<const uint8_t>;
using WritableByteSpan = std::span<uint8_t>;

template <typename T>
ByteSpan BytesOf(const T& object)
{
    static_assert(std::is_trivially_copyable_v<T>);
    return {reinterpret_cast<const uint8_t*>(&object), sizeof(T)};
}

template <typename T>
WritableByteSpan WritableBytesOf(T& object)
{
    static_assert(std::is_trivially_copyable_v<T>);
    return {reinterpret_cast<uint8_t*>(&object), sizeof(T)};
}

// The elements of an array, span, text view or Vector.
template <typename Range>
ByteSpan BytesOfRange(const Range& range)
{
    return {reinterpret_cast<const uint8_t*>(range.data()), range.size() * sizeof(*range.data())};
}

// Copies as much as both have room for, and returns that count. The two may overlap.
inline size_t CopyBytes(WritableByteSpan destination, ByteSpan source)
{
    const size_t count = source.size() < destination.size() ? source.size() : destination.size();
    if (count != 0)
        std::memmove(destination.data(), source.data(), count);
    return count;
}

constexpr size_t AlignUp(size_t value, size_t alignment)
{
    return (value + alignment - 1) / alignment * alignment;
}
