/*
 * Types into edit fields key by key and checks the shown text, the reports and the input errors.
 * MakeNumberEdit and MakeTextEdit set up a field with its limits, value and focus, in that order,
 * so that keys sent afterwards reach it. Enter confirms: a value within the limits is reported,
 * while one outside them falls back to the committed value. Leaving a field is tested by giving
 * the focus to another item.
 */
#include "tests/host/support/test.h"
#include "tests/host/widgets/item_scene.h"
#include "toolkit/widgets/numeric_range.h"
#include "toolkit/widgets/text_edit.h"

namespace {

int InputErrors = 0;

CTextEdit* MakeNumberEdit(NUMERIC_RANGE_16 range, ItemValueKind kind, uint16_t value, bool immediate = false)
{
    static Attributes attributes;
    // The static list lives on after the call but is emptied each time, so an immediate flag from
    // an earlier edit does not carry over.
    attributes = {};
    if (immediate)
        attributes.Flag(LayoutAttr::LAYOUT_ATTR_IMMEDIATE);
    auto* edit = MakeItem<CTextEdit>(100, 100, 200, 32, 4, attributes.List());
    // Taken from the range itself, so the kind announced and the data handed over cannot disagree.
    edit->SetLayoutKind(range.kind);
    edit->SetLayoutData(PoolValue(range));
    edit->SetValueKind(kind);
    // Numbers are handed over as 8 bytes, whatever the width of the kind.
    edit->SetValue(PoolValue(uint64_t{value}), 8);
    // Counts the errors instead of showing them. The lambda captures nothing, so the counter has
    // to be a global.
    EditServices.showInputError = [](uint64_t) { ++InputErrors; };
    CApplication::GetInstance()->SetFocus(edit->GetWidget());
    return edit;
}

// Layout data for LayoutKind::TextLimits. The edit gets only a pointer to it, so the order and
// width of the fields matter; the limits count characters.
struct TEXT_LIMITS {
    LayoutKind kind;
    uint16_t minimum, maximum;
};

CTextEdit* MakeTextEdit(ItemValueKind kind, uint16_t minimum, uint16_t maximum, WideView text)
{
    auto* edit = MakeItem<CTextEdit>(100, 100, 200, 32, 4);
    edit->SetLayoutKind(LayoutKind::TextLimits);
    edit->SetLayoutData(PoolValue(TEXT_LIMITS{LayoutKind::TextLimits, minimum, maximum}));
    edit->SetValueKind(kind);
    edit->SetValue(PoolText(text), (text.size() + 1) * 2);
    CApplication::GetInstance()->SetFocus(edit->GetWidget());
    return edit;
}

// Sends one key for each character and no Enter, so the cases confirm in a separate step.
void TypeText(std::u16string_view text)
{
    for (const char16_t c : text)
        Key(c);
}

} // namespace

TEST_CASE("a confirmed number snaps down to its step and is reported")
{
    MakeItemScene();
    auto* edit = MakeNumberEdit({LayoutKind::UnsignedRange16, 5, 255, 10, NumericFormat::UnsignedDecimal},
                                ItemValueKind::ITEM_VALUE_UINT16, 5);
    // Removes the 5 first, since the digits would otherwise follow it.
    Key(u'\b');
    TypeText(u"27");
    CHECK(edit->GetShownText() == u"27");
    Key(u'\r');
    // Steps count from the minimum and not from zero: 5, 15, 25, 35, so 27 falls back to 25.
    CHECK(edit->GetShownText() == u"25");
    CHECK(ReportsOf(ITEM_EVENT_ACTIVATED) == std::vector<Report>{{4, ITEM_EVENT_ACTIVATED, 25}});
    // One for the backspace and one for each of the two digits; Enter adds none.
    CHECK(ReportsOf(ITEM_EVENT_BEFORE_EDIT).size() == 3);
}

TEST_CASE("a number out of its range shows the error once and goes back to the old value")
{
    MakeItemScene();
    auto* edit = MakeNumberEdit({LayoutKind::UnsignedRange16, 0, 255, 1, NumericFormat::UnsignedDecimal},
                                ItemValueKind::ITEM_VALUE_UINT16, 7, true);
    // 255 has three digits. The width limits only the length, so 256 can be typed and is turned
    // away on Enter.
    CHECK(edit->GetMaximumWidth() == 3);
    // No backspace is needed here: the first digit replaces the 7, as the text shown next proves.
    TypeText(u"256");
    CHECK(edit->GetShownText() == u"256");
    Key(u'\r');
    CHECK(InputErrors == 1);
    CHECK(edit->GetShownText() == u"7");
    CHECK(ReportsOf(ITEM_EVENT_ACTIVATED).empty());
    // Leaving the edit now confirms nothing more: the error cleared the change.
    auto* other = MakeItem<CSetupItemWidget>(0, 0, 10, 10);
    CApplication::GetInstance()->SetFocus(other->GetWidget());
    CHECK(InputErrors == 1);
}

TEST_CASE("a number past 64 bits is refused, not wrapped into the range")
{
    MakeItemScene();
    auto* edit = MakeItem<CTextEdit>(100, 100, 300, 32, 4);
    edit->SetLayoutKind(LayoutKind::UnsignedRange64);
    edit->SetLayoutData(
        PoolValue(NUMERIC_RANGE_64{LayoutKind::UnsignedRange64, 0, ~uint64_t{0}, 1, NumericFormat::UnsignedDecimal}));
    edit->SetValueKind(ItemValueKind::ITEM_VALUE_UINT64);
    edit->SetValue(PoolValue(uint64_t{7}), 8);
    EditServices.showInputError = [](uint64_t) { ++InputErrors; };
    CApplication::GetInstance()->SetFocus(edit->GetWidget());
    // The largest 64-bit number, 18446744073709551615, has 20 digits, so twenty nines fit the
    // field and yet exceed it.
    REQUIRE(edit->GetMaximumWidth() == 20);
    // Makes room: with the 7 still there, only 19 of the 20 nines would fit.
    Key(u'\b');
    TypeText(u"99999999999999999999");
    Key(u'\r');
    CHECK(InputErrors == 1);
    CHECK(edit->GetShownText() == u"7");
    CHECK(ReportsOf(ITEM_EVENT_ACTIVATED).empty());
}

TEST_CASE("a negative minimum wider than the maximum still takes its own digits")
{
    MakeItemScene();
    // The field is unsigned, so -100 is stored as 65436; the signed kind is what makes it -100
    // again.
    auto* edit = MakeNumberEdit({LayoutKind::SignedRange16, uint16_t(-100), 5, 1, NumericFormat::SignedDecimal},
                                ItemValueKind::ITEM_VALUE_INT16, 0);
    // The minimum sets the width: "-100" takes four characters, the maximum of 5 only one.
    CHECK(edit->GetMaximumWidth() == 4);
    // The key steps the number down from 0 to -1; it does not type a sign. That is why two
    // backspaces are needed to empty the field.
    Key(u'-');
    CHECK(edit->GetShownText() == u"-1");
    Key(u'\b');
    Key(u'\b');
    TypeText(u"5");
    Key(u'\r');
    CHECK(ReportsOf(ITEM_EVENT_ACTIVATED).back().value == 5);
}

TEST_CASE("hexadecimal fields take hexadecimal digits in upper case and drop the rest")
{
    MakeItemScene();
    auto* edit = MakeNumberEdit({LayoutKind::UnsignedRange16, 0, 0xFFF, 1, NumericFormat::Hexadecimal},
                                ItemValueKind::ITEM_VALUE_UINT16, 0, true);
    // The a comes out as A, and the g, no hexadecimal digit, is dropped.
    TypeText(u"1ag");
    CHECK(edit->GetShownText() == u"1A");
    Key(u'\r');
    CHECK(ReportsOf(ITEM_EVENT_ACTIVATED).back().value == 0x1A);
}

TEST_CASE("+ and - step a number inside its range, never wrapping")
{
    MakeItemScene();
    auto* edit = MakeNumberEdit({LayoutKind::UnsignedRange16, 0, 2000, 500, NumericFormat::UnsignedDecimal},
                                ItemValueKind::ITEM_VALUE_UINT16, 0);
    // The value already stands at the minimum, so the step changes nothing.
    Key(u'-');
    CHECK(edit->GetShownText() == u"0");
    Key(u'+');
    Key(u'+');
    CHECK(edit->GetShownText() == u"1000");
    // Goes to 1500 and then 2000; the third step would reach 2500 and leaves the value at the
    // maximum.
    Key(u'+');
    Key(u'+');
    Key(u'+');
    CHECK(edit->GetShownText() == u"2000");
}

TEST_CASE("a text outside its length limits goes back to the committed one, and control characters are not typed")
{
    MakeItemScene();
    auto* edit = MakeTextEdit(ItemValueKind::ITEM_VALUE_TEXT, 4, 8, u"abcd");
    Key(u'\b');
    // Tab arrives as a character but is a control character, so the text stays at "abc".
    Key(u'\t', EFI_LEFT_SHIFT_PRESSED);
    CHECK(edit->GetEditText() == u"abc");
    // Three characters are below the minimum of four, so Enter brings back "abcd" and reports
    // nothing.
    Key(u'\r');
    CHECK(edit->GetEditText() == u"abcd");
    CHECK(ReportsOf(ITEM_EVENT_ACTIVATED).empty());
    // Added to the restored text this gives six characters, within 4 to 8, so Enter commits it.
    TypeText(u"ef");
    Key(u'\r');
    CHECK(edit->GetEditText() == u"abcdef");
    CHECK(ReportsOf(ITEM_EVENT_ACTIVATED).size() == 1);
}

TEST_CASE("a password shows only masks and offers every character to its callback")
{
    MakeItemScene();
    auto* edit = MakeTextEdit(ItemValueKind::ITEM_VALUE_PASSWORD, 0, 8, u"old");
    CHECK(edit->GetShownText() == u"***");
    ReportDataSize = 2;
    TypeText(u"ab");
    CHECK(edit->GetShownText() == u"*****");
    // Each typed letter is reported under the number of its control action.
    CHECK(ReportsOf(uint32_t(CONTROL_ACTION::Letter)).size() == 2);
    // Three masks from the old password and two typed ones.
    for (int i = 0; i < 5; ++i)
        Key(u'\b');
    CHECK(edit->GetShownText() == u"");
    auto* other = MakeItem<CSetupItemWidget>(0, 0, 10, 10);
    CApplication::GetInstance()->SetFocus(other->GetWidget());
    // Emptied and left, the field shows the committed password again, still masked.
    CHECK(edit->GetShownText() == u"***");
}
