// The board's flash part: a block device of the machine whose first block names it, and behind that the firmware
// volume last flashed, with its length and digest. The board starts from the stored volume when there is a sound
// one, and from the volume built into it otherwise.
#pragma once

#include "common/bytes.h"
#include "common/vector.h"
#include "uefi/block_io.h"

namespace board {

// How much a flash part may hold.
constexpr uint64_t LargestFlashImage = 16 << 20;

EFI_BLOCK_IO_PROTOCOL* FindFlashStore();
// Room for a volume on the part; 0 without one.
uint64_t FlashStoreCapacity(EFI_BLOCK_IO_PROTOCOL* store);
// The volume last flashed, whole and matching its digest; empty when there is none.
Bytes ReadFlashedVolume(EFI_BLOCK_IO_PROTOCOL* store);
// Writes the volume in steps, calling `step` after each; the name block last, so that a write cut short leaves a
// digest that does not match and the board starts from its own volume.
EFI_STATUS WriteFlashedVolume(EFI_BLOCK_IO_PROTOCOL* store, ByteSpan volume, void (*step)(void* context),
                              void* context);
// The steps WriteFlashedVolume takes for a volume of that size.
uint32_t FlashSteps(uint64_t size);

} // namespace board
