// The commit of every change to NVRAM, and keeping the variable cache in step with form sets that arrive.
#pragma once

#include "engine/setup_records.h"
#include "protocols/key_code.h"

constexpr EFI_GUID SIGNAL_BEFORE_SAVE = "F7AE935C-E0CF-42C6-A634-E92D73AEB107"_guid;
constexpr EFI_GUID SIGNAL_AFTER_SAVE = "D84BEFF0-159A-4B60-9AB9-AC5C474BD3B1"_guid;

// Loads the variables from `oldCount` on, and lets the front end build the pages of the form set.
void GrowVariableCache(EFI_HII_HANDLE handle, uint32_t oldCount);

// Runs the handler of every setup hot key that the key matches, for a key that no widget took. Always false.
bool DispatchHotKey(const KEY_CODE_DATA* key);

// Writes every setup variable, the boot and driver orders with their options, and the legacy order. Refused
// (EFI_ACCESS_DENIED, nothing written) while a no-submit check holds; otherwise the first failed write of a
// variable that was changed.
EFI_STATUS SaveAllVariables();
// Writes "BootOrder" alone from the cached order, as the whole save does: disabled places get the real options back.
EFI_STATUS CommitBootOrder();

// The boot manager's option lists as the commit needs them; empty while they are not built.
struct CommitOptionList {
    size_t (*count)() = nullptr;
    uint16_t (*number)(size_t index) = nullptr;
    uint32_t* (*attributes)(size_t index) = nullptr; // the option's load-option attributes
    uint16_t (*disabledMarker)() = nullptr;
};
struct CommitNeighbours {
    CommitOptionList boot;
    CommitOptionList drivers;
    EFI_STATUS (*saveLegacyDevOrder)(ByteSpan order) = nullptr;
};
extern CommitNeighbours OptionLists;
