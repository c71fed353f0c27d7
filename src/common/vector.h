// A growing array in pool memory. Whatever may allocate returns false on failure and leaves the array as it was.
#pragma once

#include "common/pool.h"

#include <algorithm>
#include <cstdint>
#include <span>

template <typename T>
class Vector {
public:
    constexpr Vector() = default;
    Vector(Vector&& other) noexcept { Swap(other); }
    ~Vector() { Reset(); }

    Vector& operator=(Vector&& other) noexcept
    {
        Vector{std::move(other)}.Swap(*this);
        return *this;
    }

    // Takes over a pool block that holds `count` elements.
    static Vector Adopt(T* elements, size_t count)
    {
        Vector vector;
        vector.elements = elements;
        vector.count = vector.capacity = elements ? count : 0;
        return vector;
    }

    // Hands the block to the caller, who frees it.
    [[nodiscard]] T* Release()
    {
        count = capacity = 0;
        return std::exchange(elements, nullptr);
    }

    // Spelled as the standard library does, so that spans, ranges and algorithms take a Vector.
    T* data() { return elements; }
    const T* data() const { return elements; }
    size_t size() const { return count; }
    size_t Capacity() const { return capacity; }
    bool empty() const { return count == 0; }
    T* begin() { return elements; }
    const T* begin() const { return elements; }
    T* end() { return elements + count; }
    const T* end() const { return elements + count; }
    T& back() { return elements[count - 1]; }
    const T& back() const { return elements[count - 1]; }
    T& operator[](size_t index) { return elements[index]; }
    const T& operator[](size_t index) const { return elements[index]; }

    [[nodiscard]] bool Reserve(size_t wanted)
    {
        if (wanted <= capacity)
            return true;
        // NOLINTNEXTLINE(bugprone-sizeof-expression): the elements may well be pointers.
        constexpr size_t elementSize = sizeof(T);
        auto* moved =
            static_cast<T*>(wanted <= SIZE_MAX / elementSize ? AllocPoolBuffer(wanted * elementSize) : nullptr);
        if (!moved)
            return false;
        std::uninitialized_move_n(elements, count, moved);
        std::destroy_n(elements, count);
        FreePoolBuffer(std::exchange(elements, moved));
        capacity = wanted;
        return true;
    }

    // New elements are zero, or default-constructed.
    [[nodiscard]] bool Resize(size_t wanted)
    {
        if (wanted > count) {
            if (!MakeRoom(wanted - count))
                return false;
            std::uninitialized_value_construct(end(), begin() + wanted);
            count = wanted;
        }
        Truncate(wanted);
        return true;
    }

    [[nodiscard]] bool Append(T element)
    {
        if (!MakeRoom(1))
            return false;
        std::construct_at(elements + count++, std::move(element));
        return true;
    }

    // The source must not lie in this array.
    [[nodiscard]] bool AppendRange(std::span<const T> source)
    {
        if (!MakeRoom(source.size()))
            return false;
        std::uninitialized_copy_n(source.data(), source.size(), end());
        count += source.size();
        return true;
    }

    [[nodiscard]] bool Assign(std::span<const T> source)
    {
        Vector copy;
        if (!copy.AppendRange(source))
            return false;
        Swap(copy);
        return true;
    }

    [[nodiscard]] bool Insert(size_t index, T element)
    {
        if (!Append(std::move(element)))
            return false;
        std::rotate(begin() + index, end() - 1, end());
        return true;
    }

    void RemoveAt(size_t index)
    {
        std::move(begin() + index + 1, end(), begin() + index);
        Truncate(count - 1);
    }

    template <typename Predicate>
    void RemoveIf(Predicate predicate)
    {
        Truncate(static_cast<size_t>(std::remove_if(begin(), end(), predicate) - begin()));
    }

    bool Contains(const T& element) const { return std::find(begin(), end(), element) != end(); }

    void Truncate(size_t length)
    {
        if (length < count) {
            const size_t dropped = std::exchange(count, length) - length;
            std::destroy_n(elements + length, dropped);
        }
    }

    // Keeps the block for reuse.
    void Clear() { Truncate(0); }

    // Frees the block.
    void Reset()
    {
        Clear();
        FreePoolBuffer(Release());
    }

    void Swap(Vector& other)
    {
        std::swap(elements, other.elements);
        std::swap(count, other.count);
        std::swap(capacity, other.capacity);
    }

private:
    bool MakeRoom(size_t extra)
    {
        if (extra <= capacity - count)
            return true;
        return extra <= SIZE_MAX - count && Reserve(std::max(count + extra, capacity * 2));
    }

    T* elements = nullptr;
    size_t count = 0;
    size_t capacity = 0;
};

using Bytes = Vector<uint8_t>;
