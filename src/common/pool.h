// Boot-services pool and the types that own it. Every allocation can fail, and gives null when it does.
#pragma once

#include <cstddef>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>

void* AllocPoolBuffer(size_t size);
void* AllocZeroedPool(size_t size);
void* AllocCopiedPool(const void* source, size_t size);

// Moves the content into a new zero-filled block. On failure the old block is kept and null is returned.
void* ResizePoolBuffer(void* block, size_t oldSize, size_t newSize);

void FreePoolBuffer(const void* block);

template <typename T>
void FreePoolAndNull(T*& block)
{
    FreePoolBuffer(block);
    block = nullptr;
}

// Zeroes a secret in a way that the compiler cannot drop.
void WipeMemory(void* memory, size_t size);

// Base of classes that are made with `new`: the block is zero-filled pool, and `new` gives null when there is none.
// The image has no global operator new.
class PoolObject {
public:
    static void* operator new(size_t size) noexcept { return AllocZeroedPool(size); }
    static void operator delete(void* block) { FreePoolBuffer(block); }
};

struct PoolDeleter {
    template <typename T>
    void operator()(T* object) const
    {
        if constexpr (std::is_class_v<T> && std::is_base_of_v<PoolObject, T>) {
            delete object;
        } else {
            static_assert(!std::is_polymorphic_v<T>, "a class with virtual functions derives from PoolObject");
            if constexpr (std::is_class_v<T>)
                object->~T();
            FreePoolBuffer(object);
        }
    }
};

// Owns one object, or one block that the firmware allocated.
template <typename T>
using Owned = std::unique_ptr<T, PoolDeleter>;

template <typename T, typename... Arguments>
Owned<T> MakeOwned(Arguments&&... arguments)
{
    void* block = AllocZeroedPool(sizeof(T));
    return Owned<T>{block ? ::new (block) T(std::forward<Arguments>(arguments)...) : nullptr};
}
