// The setup's hot keys: the engine owns the table, the front end the handlers, which it defines.
#pragma once

#include "uefi/base.h"

#include <array>

struct SETUP_HOTKEY_ENTRY {
    uint16_t scanCode;
    char16_t character;
    uint32_t shiftState; // 0: no modifier may be held
    void (*handler)(void*, void*, void*);
    uint64_t flag; // kept by the engine's text-mode hot-key objects
};
static_assert(sizeof(SETUP_HOTKEY_ENTRY) == 24);

extern const std::array<SETUP_HOTKEY_ENTRY, 11> SetupHotKeyTable;

// Defined by the front end. None reads its arguments.
void OnFavoritesKey(void*, void*, void*);
void OnModeSwitchKey(void*, void*, void*);
void OnBootMenuKey(void*, void*, void*);
void OnPrintScreenKey(void*, void*, void*);
void OnFanControlKey(void*, void*, void*);
void OnSaveKey(void*, void*, void*);
void OnLoadPreviousValuesKey(void*, void*, void*);
void OnLoadOptimizedDefaultsKey(void*, void*, void*);
void ShowGeneralHelpBox(void*, void*, void*);
void OnEscapeKey(void*, void*, void*);
