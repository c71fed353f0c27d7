// Key#### options: key combinations that boot an option straight from POST.
#pragma once

#include "common/vector.h"
#include "protocols/key_code.h"

struct HOTKEY_BOOT_ENTRY {
    uint16_t scanCode;  // the OR of the option's keys
    char16_t character; // likewise
    uint32_t shiftState;
    uint32_t reserved;
    uint16_t bootOption;
    uint32_t crc; // of the whole Boot#### variable
};

extern Vector<HOTKEY_BOOT_ENTRY> HotKeyBootTable;

// Announces key options in "BootOptionSupport" and reads every Key####.
void ScanHotKeyBootOptions();
void ClearHotKeyBootOptions();
// Takes the Key#### of this name when its Boot#### is the one it was made for.
void AddHotKeyBootOption(const char16_t* name);

// The first row for the key; null when none.
const HOTKEY_BOOT_ENTRY* FindHotKeyBootOption(const KEY_CODE_DATA& key);
