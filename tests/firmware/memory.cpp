/*
 * Serves pool and page allocations from the host's heap and keeps a record of each live block.
 * Both kinds go through Allocate and Free, so the counters, the memory limit and the injected
 * failures cover pages as well as pool. Tests steer and read this through the shared Memory
 * record.
 */
#include "tests/firmware/memory.h"

#include "common/event.h"
#include "common/services.h"
#include "tests/firmware/firmware.h"

#include <cstdlib>
#include <unordered_map>
#include <vector>

namespace sim {
namespace {

constexpr size_t InstalledMemory = size_t{512} << 20;
constexpr uint8_t FreshMemory = 0xAF;

struct Memory {
    std::unordered_map<void*, size_t> blocks;
    size_t bytes = 0;
    size_t peak = 0;
    size_t allocations = 0;
    size_t firstFailing = SIZE_MAX;
    size_t failingCount = 0;
    size_t failed = 0;
    bool rememberFreed = false;
    std::vector<uint8_t> freed;
};

Memory& State()
{
    return Lasting<Memory>();
}

EFI_STATUS Allocate(size_t size, size_t alignment, void** block)
{
    if (GetCurrentTpl() > TPL_NOTIFY)
        Fatal("memory allocated above TPL_NOTIFY");
    auto& memory = State();
    const size_t number = memory.allocations++;
    // With 10 requests made so far, FailAllocations(2, 1) sets firstFailing to 12: requests 10 and
    // 11 pass, 12 fails and 13 passes. Subtracting instead of adding the count avoids an overflow
    // near SIZE_MAX.
    const bool failing = number >= memory.firstFailing && number - memory.firstFailing < memory.failingCount;
    // `bytes` never exceeds InstalledMemory, so the subtraction cannot wrap. A request that fails
    // on purpose never reaches the host's heap.
    if (failing || size > InstalledMemory - memory.bytes || posix_memalign(block, alignment, size) != 0) {
        ++memory.failed;
        return EFI_OUT_OF_RESOURCES;
    }
    std::memset(*block, FreshMemory, size);
    memory.blocks[*block] = size;
    memory.bytes += size;
    memory.peak = std::max(memory.peak, memory.bytes);
    return EFI_SUCCESS;
}

EFI_STATUS Free(void* block)
{
    auto& memory = State();
    const auto found = memory.blocks.find(block);
    if (found == memory.blocks.end())
        Fatal("freed a block that is not allocated");
    // The content has to be copied before the block goes back to the heap.
    if (memory.rememberFreed)
        memory.freed.insert(memory.freed.end(), static_cast<uint8_t*>(block),
                            static_cast<uint8_t*>(block) + found->second);
    memory.bytes -= found->second;
    memory.blocks.erase(found);
    std::free(block);
    return EFI_SUCCESS;
}

EFI_STATUS AllocatePages(EFI_ALLOCATE_TYPE type, EFI_MEMORY_TYPE, size_t pages, EFI_PHYSICAL_ADDRESS* address)
{
    // A fixed address is refused; the other allocation types are treated alike and get any
    // page-aligned block.
    return type == AllocateAddress ? EFI_NOT_FOUND
                                   : Allocate(pages * EFI_PAGE_SIZE, EFI_PAGE_SIZE, reinterpret_cast<void**>(address));
}

} // namespace

void InstallMemoryServices()
{
    BootServices->AllocatePool = [](EFI_MEMORY_TYPE, size_t size, void** block) { return Allocate(size, 8, block); };
    BootServices->FreePool = Free;
    BootServices->AllocatePages = AllocatePages;
    BootServices->FreePages = [](EFI_PHYSICAL_ADDRESS address, size_t) {
        return Free(reinterpret_cast<void*>(address));
    };
    BootServices->CopyMem = [](void* to, const void* from, size_t size) { std::memmove(to, from, size); };
    BootServices->SetMem = [](void* buffer, size_t size, uint8_t value) { std::memset(buffer, value, size); };
}

void FailAllocations(size_t skip, size_t count)
{
    // Counted from the requests made so far, failed ones included. A count of 0 makes the range
    // empty, which is how failing is stopped.
    State().firstFailing = State().allocations + skip;
    State().failingCount = count;
}

void StopFailingAllocations()
{
    FailAllocations(0, 0);
}

size_t FailedAllocationCount()
{
    return State().failed;
}

size_t AllocationCount()
{
    return State().allocations;
}

size_t PoolBlockCount()
{
    return State().blocks.size();
}

size_t PoolBytes()
{
    return State().bytes;
}

size_t PeakPoolBytes()
{
    return State().peak;
}

void ResetPeakPoolBytes()
{
    State().peak = State().bytes;
}

void RememberFreedPool()
{
    State().rememberFreed = true;
}

bool PoolContains(ByteSpan bytes)
{
    // Searches the joined content of freed blocks and then each live block; empty ranges are
    // skipped.
    const auto holds = [&](const void* block, size_t size) {
        return size != 0 && memmem(block, size, bytes.data(), bytes.size());
    };
    return holds(State().freed.data(), State().freed.size()) ||
           std::ranges::any_of(State().blocks, [&](const auto& block) { return holds(block.first, block.second); });
}

void* CopyToPool(ByteSpan bytes)
{
    return AllocCopiedPool(bytes.data(), bytes.size());
}

EFI_STATUS CopyToCaller(ByteSpan bytes, void* buffer, size_t* size)
{
    // The needed size is stored in every case and the caller's old size is compared: 4 offered for
    // 10 bytes leaves 10 in *size. This comes before the null check so that a size query with a
    // null buffer and size 0 gets EFI_BUFFER_TOO_SMALL.
    if (std::exchange(*size, bytes.size()) < bytes.size())
        return EFI_BUFFER_TOO_SMALL;
    if (!buffer)
        return EFI_INVALID_PARAMETER;
    CopyBytes({static_cast<uint8_t*>(buffer), *size}, bytes);
    return EFI_SUCCESS;
}

} // namespace sim
