// Pool and pages. Each block is one of the host's heap, so the sanitizers watch it; a new block is not zero.
#pragma once

#include "common/bytes.h"
#include "uefi/base.h"

namespace sim {

void InstallMemoryServices();

// Lets `skip` allocations pass and fails the `count` after them.
void FailAllocations(size_t skip, size_t count = 1);
void StopFailingAllocations();
size_t FailedAllocationCount();

size_t AllocationCount(); // ever asked for
size_t PoolBlockCount();
size_t PoolBytes();
size_t PeakPoolBytes();
void ResetPeakPoolBytes();

// From now on keeps the content of freed blocks, for PoolContains.
void RememberFreedPool();
bool PoolContains(ByteSpan bytes);

// A pool copy, as a service hands its results over; null when the allocation fails.
void* CopyToPool(ByteSpan bytes);

// Fills a caller's buffer, or tells the size that it needs.
EFI_STATUS CopyToCaller(ByteSpan bytes, void* buffer, size_t* size);

} // namespace sim
