#include "common/pool.h"

#include "common/services.h"

#include <algorithm>
#include <cstring>

void* AllocPoolBuffer(size_t size)
{
    void* block = nullptr;
    return EFI_ERROR(BootServices->AllocatePool(EfiBootServicesData, size, &block)) ? nullptr : block;
}

void* AllocZeroedPool(size_t size)
{
    void* block = AllocPoolBuffer(size);
    return block ? std::memset(block, 0, size) : nullptr;
}

void* AllocCopiedPool(const void* source, size_t size)
{
    void* block = AllocPoolBuffer(size);
    if (block && size != 0)
        std::memcpy(block, source, size);
    return block;
}

void* ResizePoolBuffer(void* block, size_t oldSize, size_t newSize)
{
    void* resized = AllocZeroedPool(newSize);
    if (resized && block) {
        std::memcpy(resized, block, std::min(oldSize, newSize));
        FreePoolBuffer(block);
    }
    return resized;
}

void FreePoolBuffer(const void* block)
{
    if (block)
        BootServices->FreePool(const_cast<void*>(block));
}

void WipeMemory(void* memory, size_t size)
{
    std::fill_n(static_cast<volatile uint8_t*>(memory), size, uint8_t{0});
}
