/*
 * Checks how the main frame scrolls and moves the focus, and how a page holds the user back while
 * an inconsistent condition is true. The tests publish check boxes and numbers of their own
 * through SyntheticForms, send navigation keys, and compare the frame's focusIndex, firstVisible
 * and lastVisible with the rows on the screen. At 80 by 24 the main frame covers screen rows 3 to
 * 21 with its text from column 3, and those numbers recur in the checks.
 */
#include "tests/host/textpages/synthetic_forms.h"

#include "engine/text_pages/frame.h"

using namespace textpages_test;

namespace {

// "Form Set", "Form", then "Item 1" to "Item 30" from id 3.
std::vector<std::u16string> ItemTexts()
{
    std::vector<std::u16string> texts{u"Form Set", u"Form"};
    for (int i = 1; i <= 30; ++i) {
        std::u16string text = u"Item ";
        for (const char c : std::to_string(i))
            text += static_cast<char16_t>(c);
        texts.push_back(text);
    }
    return texts;
}

// Thirty one-row check boxes; the third is suppressed while the first is off.
ifr::Builder ThirtyItems()
{
    ifr::Builder questions;
    for (uint16_t i = 0; i < 30; ++i) {
        const bool hidden = i == 2;
        // The store starts as zeros, so question 0x100 is off and Item 3 starts hidden. The extra
        // End after the check box closes this suppression.
        if (hidden)
            questions.SuppressIf().EqIdVal(0x100, 0);
        questions
            .CheckBox({.prompt = static_cast<EFI_STRING_ID>(3 + i),
                       .id = static_cast<EFI_QUESTION_ID>(0x100 + i),
                       .varStore = 1,
                       .offset = i})
            .End();
        if (hidden)
            questions.End();
    }
    return questions;
}

} // namespace

TEST_CASE("thirty one-row questions scroll by one at the last visible row and wrap at the last question")
{
    SyntheticForms forms{ItemTexts(), ThirtyItems()};
    TextPages& pages = *forms.pages;
    FRAME_OBJECT& main = pages.Main();
    // The suppressed control counts in controlCount and keeps its index; it only takes no row.
    REQUIRE(main.controlCount == 30);
    // The 19 rows of the 80 x 24 main frame hold 20 controls, the suppressed one taking none.
    CHECK(main.firstVisible == 0);
    CHECK(main.lastVisible == 19);
    CHECK(pages.Row(3).substr(3).starts_with(u"Item 1 "));
    CHECK(pages.Row(5).substr(3).starts_with(u"Item 4 "));
    // Down steps over the suppressed control.
    pages.Scan(SCAN_DOWN);
    pages.Scan(SCAN_DOWN);
    CHECK(main.focusIndex == 3);

    while (main.focusIndex < main.lastVisible)
        pages.Scan(SCAN_DOWN);
    pages.Scan(SCAN_DOWN);
    CHECK(main.focusIndex == 20);
    // The window is now 1 to 20: still 20 controls, of which Item 3 is hidden, so 19 rows are
    // filled.
    CHECK(main.lastVisible == 20);
    CHECK(main.firstVisible == 1);
    CHECK(pages.Row(21).substr(3).starts_with(u"Item 21 "));
    // The scroll bar stands right of the frame.
    CHECK(pages.Row(3)[52] == u'\u25B2');
    CHECK(pages.Row(21)[52] == u'\u25BC');

    pages.Scan(SCAN_END);
    CHECK(main.lastVisible == 29);
    CHECK(main.focusIndex == 29);
    pages.Scan(SCAN_DOWN);
    CHECK(main.focusIndex == 0);
    CHECK(main.firstVisible == 0);
    pages.Scan(SCAN_UP);
    CHECK(main.focusIndex == 29);
    pages.Scan(SCAN_HOME);
    CHECK(main.firstVisible == 0);
    CHECK(main.focusIndex == 0);
}

TEST_CASE("a question taller than the frame still scrolls, and Home and End end")
{
    // A prompt of many words wraps over more rows than the main frame has.
    std::u16string tall;
    // Five words fill the 24 columns before the value, so 120 words need at least 24 rows, more
    // than the 19 there are.
    for (int i = 0; i < 120; ++i)
        tall += u"word ";
    ifr::Builder questions;
    questions.CheckBox({.prompt = 3, .id = 0x100, .varStore = 1, .offset = 0}).End();
    questions.CheckBox({.prompt = 4, .id = 0x101, .varStore = 1, .offset = 1}).End();
    questions.CheckBox({.prompt = 3, .id = 0x102, .varStore = 1, .offset = 2}).End();
    SyntheticForms forms{{u"Form Set", u"Form", u"Short", tall}, questions};
    TextPages& pages = *forms.pages;
    FRAME_OBJECT& main = pages.Main();
    pages.Scan(SCAN_END);
    CHECK(main.lastVisible == 2);
    pages.Scan(SCAN_HOME);
    CHECK(main.firstVisible == 0);
    pages.Scan(SCAN_DOWN);
    CHECK(main.focusIndex == 1);
    // The height is cut to the frame's 19 rows, so the tall question alone fills rows 3 to 21.
    CHECK(forms.Control(1).height <= 19);
    CHECK(pages.Row(3).substr(3, 9) == u"word word");
    CHECK(pages.Row(21).substr(3, 9) == u"word word");
    // The help frame has nothing to show for a question without help.
    CHECK(pages.Row(3).substr(54).find_first_not_of(u' ') == std::u16string::npos);
}

TEST_CASE("an inconsistent page keeps the focus and the page after showing its message")
{
    ifr::Builder questions;
    // The two fives differ: the one in InconsistentIf is the id of the message text, the one in
    // EqIdVal the value that sets it off.
    questions.Numeric({.prompt = 3, .id = 0x100, .varStore = 1, .offset = 0}, 0, 9, 1, 0x10)
        .InconsistentIf(5)
        .EqIdVal(0x100, 5)
        .End()
        .End();
    questions.CheckBox({.prompt = 4, .id = 0x101, .varStore = 1, .offset = 1}).End();
    SyntheticForms forms{{u"Form Set", u"Form", u"Number", u"Switch", u"Not with 5"}, questions};
    TextPages& pages = *forms.pages;
    pages.Scan(SCAN_DOWN);
    CHECK(pages.Main().focusIndex == 1);
    pages.Scan(SCAN_UP);
    pages.Key(u'5');
    pages.Key(u'\r');
    // Enter stores the 5 without a message; the message comes when the focus moves on or the page
    // is left.
    REQUIRE(forms.Byte(0) == 5);
    const uint32_t page = ActivePageIndex();
    pages.Answered([&] { pages.Scan(SCAN_DOWN); }, {u'\r'});
    CHECK(pages.boxScreen.find(u"Not with 5") != std::u16string::npos);
    CHECK(pages.Main().focusIndex == 0);
    pages.Answered([&] { pages.Scan(SCAN_ESC); }, {u'\r'});
    CHECK(ActivePageIndex() == page);
}
