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
struct BBS_TABLE;

// Characters of a legacy device's name, without its terminating zero.
constexpr size_t LegacyDeviceNameLength = 50;

// Located once, and kept.
EFI_STATUS LocateLegacyBios();
EFI_LEGACY_BIOS_PROTOCOL* LegacyBiosInterface();
void BuildLegacyGroups();
// Whether a stored group of `groupType` stands for the option, judged by the device of the group's first entry.
bool MatchLegacyGroup(const BOOT_OPTION& option, uint32_t groupType, EFI_HANDLE device);
// True when "DisabledDevs" lists the device, and for a device that cannot be told apart (no handle or path).
bool IsDeviceInDisabledDevs(const BBS_TABLE& entry);
// The device's place on its bus, as its last messaging node tells it; null for a kind that has no text.
WideString DescribeLegacyDevicePath(const DevicePath* path, uint16_t bbsIndex, ByteSpan hddInfo);
// Writes the working legacy order (disabled devices as BootDisabledMarker) in its stored form, with the devices that
// were taken out of a group kept as disabled entries and listed in "DisabledDevs".
EFI_STATUS SaveLegacyDevOrder(ByteSpan entry);
// The n-th legacy option of the list becomes the current legacy group; none past the last.
void SelectLegacyGroup(size_t index);
const char16_t* GetLegacyGroupName(const BOOT_OPTION& option);
bool IsLegacyDeviceDisabled(const BOOT_OPTION& option, size_t device, bool orderCheck);
