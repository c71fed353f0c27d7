// The handlers of the setup's hot keys. F10 saves and leaves; the others open pages of the advanced mode that this
// build does not carry yet, so each finds nothing to act on.
#include "frontend/hot_keys.h"

#include "engine/post/key_actions.h"
#include "engine/setup_hotkeys.h"
#include "frontend/fan/fan_page.h"
#include "frontend/page_display.h"
#include "frontend/pages/advanced_frame.h"
#include "frontend/simple_mode/simple_mode_page.h"

void DispatchHotKey(const KEY_CODE_DATA& key)
{
    for (const SETUP_HOTKEY_ENTRY& row : SetupHotKeyTable) {
        if (row.scanCode == key.Key.ScanCode && row.character == key.Key.UnicodeChar &&
            MatchShiftState(key.KeyState.KeyShiftState, row.shiftState))
            row.handler(nullptr, nullptr, nullptr);
    }
}

void OnSaveKey(void*, void*, void*)
{
    SaveAndLeaveSetup();
}

void OnFavoritesKey(void*, void*, void*) {}
void OnModeSwitchKey(void*, void*, void*)
{
    if (ShownPage && (ShownPage == AdvancedFrameRoot || ShownPage == SimpleModeRoot))
        OnSimpleModeButton(nullptr, nullptr);
}
void OnBootMenuKey(void*, void*, void*) {}
void OnPrintScreenKey(void*, void*, void*) {}
void OnFanControlKey(void*, void*, void*)
{
    if (ShownPage && (ShownPage == AdvancedFrameRoot || ShownPage == SimpleModeRoot))
        OpenFanPage(nullptr, nullptr);
}
void ConfirmLoadPreviousValues(void*, void*, void*) {}
void ConfirmLoadOptimizedDefaults(void*, void*, void*) {}
void ShowGeneralHelpBox(void*, void*, void*) {}
void OnEscapeKey(void*, void*, void*) {}
