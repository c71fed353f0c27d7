// Legacy (BBS) boot options: each stands for a group of legacy devices of one BBS type, whose device order lies in
// "LegacyDevOrder". Only a platform with a Legacy BIOS has them.
#pragma once

#include "engine/boot/boot_options.h"

// One group of "LegacyDevOrder", checked to end inside the variable.
struct LegacyGroup {
    uint32_t bbsType;
    std::span<const uint16_t> entries;
};

// The group at a byte offset; nothing unless its length is set and it ends inside the bytes.
std::optional<LegacyGroup> ReadLegacyGroup(ByteSpan order, uint64_t offset);

constexpr uint16_t LegacyEntryDisabled = 0xFF00;

struct EFI_LEGACY_BIOS_PROTOCOL;

// Located once, and kept.
EFI_STATUS LocateLegacyBios();
EFI_LEGACY_BIOS_PROTOCOL* LegacyBiosInterface();
void BuildLegacyGroups();
// The n-th legacy option of the list becomes the current legacy group; none past the last.
void SelectLegacyGroup(size_t index);
const char16_t* GetLegacyGroupName(const BOOT_OPTION& option);
bool IsLegacyDeviceDisabled(const BOOT_OPTION& option, size_t device, bool orderCheck);
