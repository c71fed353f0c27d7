/*
 * Checks how a key with its modifiers becomes a toolkit action, and how modifier states are
 * compared. MapKeyToAction looks in its table first and falls back to letters and digits, so the
 * rows include keys that one step would take away from the other.
 */
#include "engine/post/key_actions.h"
#include "tests/host/support/test.h"

namespace {

// The valid bit is set each time because UEFI gives the shift bits a meaning only together with
// it.
KEY_CODE_DATA Key(uint16_t scanCode, char16_t character, uint32_t shift = 0)
{
    return {{scanCode, character}, {EFI_SHIFT_STATE_VALID | shift, 0}, 0, 0};
}

} // namespace

TEST_CASE("keys map to the actions of the table, then letters and digits")
{
    using enum CONTROL_ACTION;
    // Modifiers are part of the match: Tab with Control and Down with Shift give nothing, though
    // both keys alone have an action. Small k and m are table entries and never reach the letter
    // step, while capital K does.
    const struct {
        KEY_CODE_DATA key;
        CONTROL_ACTION action;
    } cases[] = {
        {Key(0, u'\r'), Select},
        {Key(0, u'\t'), NextField},
        {Key(0, u'\t', EFI_LEFT_SHIFT_PRESSED), PreviousField},
        {Key(0, u'\t', EFI_RIGHT_SHIFT_PRESSED), PreviousField},
        {Key(0, u'\t', EFI_LEFT_CONTROL_PRESSED), None},
        {Key(0, u'\b'), Backspace},
        {Key(0, u'-'), Decrease},
        {Key(0, u'+'), Increase},
        {Key(0, u' '), Space},
        {Key(SCAN_UP, 0), Up},
        {Key(SCAN_DOWN, 0), Down},
        {Key(SCAN_PAGE_DOWN, 0), PageDown},
        {Key(SCAN_ESC, 0), Escape},
        {Key(SCAN_END, 0), End},
        {Key(SCAN_DOWN, 0, EFI_LEFT_SHIFT_PRESSED), None},
        {Key(0, u'k'), HelpUp},
        {Key(0, u'K'), Letter},
        {Key(0, u'm'), HelpDown},
        {Key(0, u'7'), Digit},
        {Key(0, u'.'), None},
        {Key(SCAN_F2, 0), None},
    };
    for (const auto& row : cases) {
        CAPTURE(row.key.Key.ScanCode);
        CAPTURE(static_cast<unsigned>(row.key.Key.UnicodeChar));
        CHECK(MapKeyToAction(row.key) == row.action);
    }
}

TEST_CASE("a wanted pair of modifier bits takes either key, other bits must be equal")
{
    constexpr uint32_t bothShifts = EFI_LEFT_SHIFT_PRESSED | EFI_RIGHT_SHIFT_PRESSED;
    // The first argument is the state held, the second the state wanted. Both shift bits wanted
    // means either will do, but one wanted bit means that very key.
    CHECK(MatchShiftState(EFI_LEFT_SHIFT_PRESSED, bothShifts));
    CHECK_FALSE(MatchShiftState(EFI_LEFT_SHIFT_PRESSED, EFI_RIGHT_SHIFT_PRESSED));
    CHECK(MatchShiftState(0, EFI_SHIFT_STATE_VALID));
    CHECK_FALSE(MatchShiftState(EFI_LEFT_SHIFT_PRESSED | EFI_LEFT_ALT_PRESSED, bothShifts));
    // 0xC0 is the pair of logo bits, so the left one satisfies it; without a logo key the next
    // line fails although Alt matches.
    CHECK(MatchShiftState(EFI_LEFT_LOGO_PRESSED | EFI_LEFT_ALT_PRESSED, 0xC0 | EFI_LEFT_ALT_PRESSED));
    CHECK_FALSE(MatchShiftState(EFI_LEFT_ALT_PRESSED, 0xC0 | EFI_LEFT_ALT_PRESSED));
}
