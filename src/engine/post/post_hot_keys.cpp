#include "engine/post/post_hot_keys.h"

#include "common/services.h"
#include "engine/boot/hot_key_boot.h"
#include "engine/hooks.h"
#include "engine/post/key_actions.h"
#include "engine/post/post_display.h"
#include "engine/post/post_manager.h"
#include "engine/post/post_state.h"
#include "engine/post/program_strings.h"
#include "protocols/key_code.h"

bool BootMenuMessageShown;

namespace {

bool IsStateChangeOnly(const KEY_CODE_DATA& key)
{
    return (key.KeyState.KeyToggleState & KEY_STATE_CHANGE_ONLY) && key.Key.ScanCode == 0 && key.Key.UnicodeChar == 0;
}

bool Plain(const KEY_CODE_DATA& key)
{
    return MatchShiftState(key.KeyState.KeyShiftState, 0);
}

bool IsScan(const KEY_CODE_DATA& key, uint16_t scanCode)
{
    return key.Key.ScanCode == scanCode && key.Key.UnicodeChar == 0 && Plain(key);
}

bool IsCharacter(const KEY_CODE_DATA& key, char16_t character)
{
    return key.Key.UnicodeChar == character && key.Key.ScanCode == 0 && Plain(key);
}

void LeaveQuietBoot()
{
    QuietBootShown = 0;
    ClearGraphicsScreen();
    InvalidateBootLogo();
    RunHook(HOOK_QUIET_BOOT_ENDED);
    DrawTextModePostLogo();
}

void ActOnKey(const KEY_CODE_DATA& key)
{
    if (IsScan(key, SCAN_DELETE) || IsScan(key, SCAN_F2) || IsCharacter(key, u'.')) {
        SetupEntryRequested = 1;
    } else if (IsScan(key, SCAN_F8)) {
        if (!BootMenuMessageShown) {
            if (const WideString text = GetProgramString(Str::EnteringBootMenu))
                PrintPostLine(text.CStr());
            BootMenuMessageShown = true;
        }
        BootFlowValue = BootFlowBootMenu;
    } else if (const HOTKEY_BOOT_ENTRY* row = FindHotKeyBootOption(key)) {
        BootFlowValue = BootFlowHotKeyBoot;
        HotKeyBootOption = row->bootOption;
    } else if (IsCharacter(key, u'\t') && QuietBootShown) {
        LeaveQuietBoot();
    }
}

} // namespace

void ReadPostHotKeys()
{
    auto* keys =
        SystemTable->ConsoleInHandle ? HandleProtocol<KEY_CODE_PROTOCOL>(SystemTable->ConsoleInHandle) : nullptr;
    if (!keys || !SystemTable->ConIn || SetupEntryRequested || BootFlowValue != 0)
        return;
    for (;;) {
        KEY_CODE_DATA key{};
        if (EFI_ERROR(keys->ReadKey(keys, &key)) || IsStateChangeOnly(key))
            return;
        // Only the first of the keys typed since the last round counts.
        for (KEY_CODE_DATA dropped{}; !EFI_ERROR(keys->ReadKey(keys, &dropped)) && !IsStateChangeOnly(dropped);)
            dropped = {};
        ActOnKey(key);
    }
}

CONTROL_ACTION MapClickToActionDefault(const PointerEventRecord& event)
{
    switch (event.kind) {
    case 1:
        return CONTROL_ACTION::Escape;
    case 2:
        return CONTROL_ACTION::PointerMove;
    case 4:
        return CONTROL_ACTION::Select;
    case 6:
        return CONTROL_ACTION::PointerDown;
    case 9:
        return CONTROL_ACTION::PointerUp;
    default:
        return CONTROL_ACTION::None;
    }
}

CONTROL_ACTION MapClickToAction(const PointerEventRecord& event)
{
    return RunHookForValue(HOOK_MAP_CLICK_TO_ACTION, MapClickToActionDefault, event);
}

std::array<uint8_t, 15> EngineControlColors{0x70, 0x08, 0x70, 0x01, 0x70, 0x0F, 0x70, 0x01,
                                            0x70, 0x0F, 0x01, 0x10, 0x0F, 0x0F, 0x10};

EFI_STATUS GetControlColorsDefault(ControlColors& colors)
{
    for (size_t position = 0; position < EngineControlColors.size(); ++position) {
        if (colors.colors[position])
            *colors.colors[position] = EngineControlColors[position];
    }
    return EFI_SUCCESS;
}

EFI_STATUS GetControlColors(ControlColors& colors)
{
    return RunHookForValue(HOOK_GET_CONTROL_COLORS, GetControlColorsDefault, colors);
}
