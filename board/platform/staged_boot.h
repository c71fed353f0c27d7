// Boots that a board enters only on its own: a flash-update boot, which carries the capsule to be flashed in a
// capsule HOB, and a recovery boot. Neither happens unless someone asks: a test or the user leaves the boot mode in
// the "StagedBootMode" variable, and the next start enters it once and clears the request.
#pragma once

#include "common/bytes.h"
#include "uefi/base.h"
#include "uefi/hob.h"

namespace board {

constexpr EFI_GUID StagedBootVendor = "3E8C5A71-94D2-4B6F-A0C8-1D7E2B94F356"_guid;

// Where a flash-update boot takes its capsule from: the first file in this folder of any volume.
constexpr char16_t StagedCapsuleFolder[] = u"\\EFI\\UpdateCapsule";

// The request, taken once: a flash-update or a recovery boot, or an ordinary one.
EFI_BOOT_MODE TakeStagedBootMode();

// A copy of the HOB list `hobs` with the boot mode set and, when `capsule` is not empty, a capsule HOB for it before
// the end; null when the list is unsound or memory is short. The copy is pool memory, kept for the whole boot.
EFI_HOB_HANDOFF_INFO_TABLE* StageHobList(const EFI_HOB_HANDOFF_INFO_TABLE* hobs, EFI_BOOT_MODE mode, ByteSpan capsule);

// Enters the boot asked for: publishes the staged HOB list and asks the POST flow for the update utility.
void EnterStagedBoot();

} // namespace board
