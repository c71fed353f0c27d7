#include "engine/setup_hotkeys.h"

#include "uefi/simple_text_input.h"

namespace {

void IgnoreKey(void*, void*, void*) {}

} // namespace

// Character and shift state are 0 in every row: each key counts only without a modifier.
const std::array<SETUP_HOTKEY_ENTRY, 11> SetupHotKeyTable{{
    {SCAN_F3, 0, 0, OnFavoritesKey, 0},
    {SCAN_F7, 0, 0, OnModeSwitchKey, 0},
    {SCAN_F8, 0, 0, OnBootMenuKey, 0},
    {SCAN_F12, 0, 0, OnPrintScreenKey, 0},
    {SCAN_F6, 0, 0, OnFanControlKey, 0},
    {SCAN_F10, 0, 0, OnSaveKey, 0},
    {SCAN_F2, 0, 0, OnLoadPreviousValuesKey, 1},
    {SCAN_F5, 0, 0, OnLoadOptimizedDefaultsKey, 1},
    {SCAN_F1, 0, 0, ShowGeneralHelpBox, 1},
    {SCAN_ESC, 0, 0, OnEscapeKey, 0},
    {SCAN_F11, 0, 0, IgnoreKey, 0},
}};
