// The boot and driver option lists, built once per POST flow from the load options in NVRAM. Building them also
// puts the stored orders in shape: every option is listed once, the active ones first.
#pragma once

#include "common/device_path.h"
#include "common/text.h"

#include <optional>

enum LoadOptionAttribute : uint32_t {
    LOAD_OPTION_ACTIVE = 0x1,
    LOAD_OPTION_HIDDEN = 0x8,
};

struct LEGACY_DEVICE_ENTRY {
    uint16_t bbsIndex;
    char16_t name[51];
};

struct BOOT_OPTION {
    uint16_t number = 0;
    uint32_t attributes = 0;
    WideString description;
    Bytes devicePath; // the whole file-path list, every instance
    Bytes optionalData;
    // Of a legacy option: its group in the cached "LegacyDevOrder".
    uint64_t groupOffset = 0;
    uint16_t deviceCount = 0;
    Vector<LEGACY_DEVICE_ENTRY> devices;

    bool IsActive() const { return (attributes & LOAD_OPTION_ACTIVE) != 0; }
    bool IsHidden() const { return (attributes & LOAD_OPTION_HIDDEN) != 0; }
    const DevicePath* Path() const { return reinterpret_cast<const DevicePath*>(devicePath.data()); }
    // Stands for a group of legacy devices of one BBS type.
    bool IsLegacy() const;
};

// An EFI_LOAD_OPTION, or nothing unless its description, path length and nodes fit in the variable.
std::optional<BOOT_OPTION> ParseLoadOption(uint16_t number, ByteSpan variable);

extern Vector<BOOT_OPTION> BootOptions;
extern Vector<BOOT_OPTION> DriverOptions;
// The numbers that stand for disabled positions in the cached orders: the highest that no option has.
extern uint16_t BootDisabledMarker;
extern uint16_t DriverDisabledMarker;
extern BOOT_OPTION* CurrentLegacyGroup;
// Off in this configuration.
constexpr bool HideHiddenBootOptions = false;

EFI_STATUS BuildBootOptionList();
// Each hidden option of the order changes places with the first shown one behind it, so the hidden ones end up last.
void MoveHiddenOptionsLast(const Vector<BOOT_OPTION>& list, Vector<uint16_t>& order);
// "(nMB)" of the whole disk that the path leads to; null when there is none or it has no media.
WideString DriveSizeText(const DevicePath* path);
BOOT_OPTION* FindBootOption(uint16_t number);
BOOT_OPTION* FindDriverOption(uint16_t number);

// A boot entry is what a boot menu offers: an EFI option, or one device of a legacy group.
struct BootEntry {
    BOOT_OPTION* option;
    size_t device; // in the legacy group
};

std::optional<BootEntry> FindBootEntry(size_t index);
uint16_t CountBootEntries();
WideView GetBootOptionName(const BOOT_OPTION& option);
// Borrowed from the lists; null for an index past the entries.
const char16_t* GetBootEntryName(size_t index);
bool IsBootEntryDisabled(size_t index, bool orderCheck);
// With the order check, true when the cached "BootOrder" lacks the option; without it, when it is not active.
bool IsBootOptionDisabled(const BOOT_OPTION& option, bool orderCheck);

// The orders as the cache holds them.
Vector<uint16_t> CachedOrder(uint16_t variableId);
