// The C heap of the libraries, on boot-services pool.
#include "common/bytes.h"
#include "common/pool.h"

#include <cstdlib>

namespace {

// Pool is aligned to 8 bytes; SSE code needs 16.
constexpr size_t Alignment = 16;

// Lies right before the caller's bytes.
struct BlockHeader {
    void* poolBlock;
    size_t size;
};

BlockHeader& HeaderOf(void* memory)
{
    return static_cast<BlockHeader*>(memory)[-1];
}

} // namespace

extern "C" {

void* malloc(size_t size)
{
    constexpr size_t overhead = sizeof(BlockHeader) + Alignment;
    void* block = size <= SIZE_MAX - overhead ? AllocPoolBuffer(size + overhead) : nullptr;
    if (!block)
        return nullptr;
    auto* memory =
        reinterpret_cast<void*>(AlignUp(reinterpret_cast<uintptr_t>(block) + sizeof(BlockHeader), Alignment));
    HeaderOf(memory) = {block, size};
    return memory;
}

void free(void* memory)
{
    if (memory)
        FreePoolBuffer(HeaderOf(memory).poolBlock);
}

void* calloc(size_t count, size_t size)
{
    size_t total = 0;
    void* memory = __builtin_mul_overflow(count, size, &total) ? nullptr : malloc(total);
    return memory ? std::memset(memory, 0, total) : nullptr;
}

void* realloc(void* memory, size_t size)
{
    void* resized = malloc(size);
    if (resized && memory) {
        const size_t oldSize = HeaderOf(memory).size;
        std::memcpy(resized, memory, oldSize < size ? oldSize : size);
        free(memory);
    }
    return resized;
}

} // extern "C"
