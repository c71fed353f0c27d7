#include "engine/post/key_actions.h"

#include "engine/hooks.h"

namespace {

constexpr uint32_t NoModifier = 0;
constexpr uint32_t EitherShift = EFI_SHIFT_STATE_VALID | EFI_RIGHT_SHIFT_PRESSED | EFI_LEFT_SHIFT_PRESSED;

constexpr KEY_ACTION_ENTRY Row(CONTROL_ACTION action, char16_t character, uint16_t scanCode,
                               uint32_t shift = NoModifier)
{
    return {static_cast<uint8_t>(action), 0, character, scanCode, 0, shift};
}

} // namespace

using enum CONTROL_ACTION;

// clang-format off
constinit const std::array<KEY_ACTION_ENTRY, 18> KeyActionTable{{
    Row(Select,        u'\r', 0),
    Row(NextField,     u'\t', 0),
    Row(PreviousField, u'\t', 0, EitherShift),
    Row(Backspace,     u'\b', 0),
    Row(Decrease,      u'-',  0),
    Row(Space,         u' ',  0),
    Row(Increase,      u'+',  0),
    Row(Left,          0,     SCAN_LEFT),
    Row(Right,         0,     SCAN_RIGHT),
    Row(Up,            0,     SCAN_UP),
    Row(Down,          0,     SCAN_DOWN),
    Row(Escape,        0,     SCAN_ESC),
    Row(PageUp,        0,     SCAN_PAGE_UP),
    Row(PageDown,      0,     SCAN_PAGE_DOWN),
    Row(HelpUp,        u'k',  0),
    Row(HelpDown,      u'm',  0),
    Row(Home,          0,     SCAN_HOME),
    Row(End,           0,     SCAN_END),
}};
// clang-format on

bool MatchShiftState(uint32_t actual, uint32_t wanted)
{
    constexpr uint32_t valid = EFI_SHIFT_STATE_VALID;
    if ((actual & ~valid) == (wanted & ~valid))
        return true;
    actual &= ~valid;
    wanted &= ~valid;
    // Shift, control and alt: a wanted pair is satisfied by either key of it.
    for (const uint32_t pair : {0x03u, 0x0Cu, 0x30u}) {
        if ((wanted & pair) == pair) {
            if ((actual & pair) == 0)
                return false;
            actual &= ~pair;
            wanted &= ~pair;
        }
    }
    constexpr uint32_t logo = 0xC0;
    if ((wanted & logo) == logo)
        return (actual & logo) != 0 && (actual & ~logo) == (wanted & ~logo);
    return actual == wanted;
}

CONTROL_ACTION MapKeyToActionDefault(const KEY_CODE_DATA& key)
{
    const KEY_CODE_DATA copy = key;
    for (const KEY_ACTION_ENTRY& row : KeyActionTable) {
        if (MatchShiftState(copy.KeyState.KeyShiftState, row.ShiftState) && row.Character == copy.Key.UnicodeChar &&
            row.ScanCode == copy.Key.ScanCode)
            return static_cast<CONTROL_ACTION>(row.Action);
    }
    const char16_t c = copy.Key.UnicodeChar;
    if ((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'))
        return Letter;
    if (c >= u'0' && c <= u'9')
        return Digit;
    return None;
}

CONTROL_ACTION MapKeyToAction(const KEY_CODE_DATA& key)
{
    return RunHookForValue(HOOK_MAP_KEY_TO_ACTION, MapKeyToActionDefault, key);
}
