/*
 * Checks how one-of, ordered-list, numeric and date questions show, change and store their values.
 * The tests describe questions with a Builder, publish them through SyntheticForms and, where a
 * starting value matters, write raw bytes into the cached store with SetControlValue. They then
 * send keys through TextPages and compare the screen from the value column on with the bytes that
 * Byte reads back. The store starts as zeros, and multi-byte values lie in it low byte first. The
 * weekday test needs no pages and calls its function directly.
 */
#include "tests/host/textpages/synthetic_forms.h"

#include "common/services.h"
#include "engine/forms/controls/date_time_controls.h"
#include "engine/forms/controls/label_control.h"
#include "engine/forms/controls/numeric_control.h"
#include "engine/forms/controls/one_of_control.h"
#include "engine/variables/variable_cache.h"
#include "tests/firmware/text_console.h"

#include <cstring>

using namespace textpages_test;

namespace {

// String ids count from 1, so Question, the third text, has id 3; the enum below must follow this
// order.
const std::vector<std::u16string> Texts = {u"Form Set", u"Form", u"Question", u"One", u"Two", u"Three"};

enum : EFI_STRING_ID { Prompt = 3, One = 4, Two = 5, Three = 6 };

// What a question shows from its value column on.
std::u16string ValueOf(const TextPages& pages, const CONTROL_OBJECT& control)
{
    // The value column lies 24 columns right of the control's left edge. With that edge at column
    // 3 it is column 27, which the ordered-list tests use directly.
    return pages.Row(control.top).substr(control.left + 24);
}

} // namespace

TEST_CASE("a one-of whose value matches no option stores the smallest option in the question's whole width")
{
    ifr::Builder questions;
    // The smaller value is listed second, so a fallback to the first option would show Two and
    // fail.
    questions.OneOf({.prompt = Prompt, .id = 0x100, .varStore = 1, .offset = 8}, 2)
        .Option(Two, 0, EFI_IFR_TYPE_NUM_SIZE_32, 0x20002)
        .Option(One, 0, EFI_IFR_TYPE_NUM_SIZE_32, 0x10001)
        .End();
    SyntheticForms forms{Texts, questions};
    // The stored value shares its low 16 bits with no option, and its high ones with the first.
    uint8_t stored[4] = {5, 0, 2, 0};
    REQUIRE(SetControlValue(forms.variable, 8, 4, stored) == EFI_SUCCESS);
    forms.pages->Paint();
    CHECK(ValueOf(*forms.pages, forms.Control(0)).starts_with(u"[One]"));
    // Storing only the low 16 bits of 0x10001 over 0x00020005 would leave 0x00020001, so all four
    // bytes are put together, lowest first.
    const uint32_t value = forms.Byte(8) | forms.Byte(9) << 8 | forms.Byte(10) << 16 | forms.Byte(11) << 24;
    CHECK(value == 0x10001);

    // '+' and '-' wrap around the options.
    forms.pages->Key(u'-');
    CHECK(ValueOf(*forms.pages, forms.Control(0)).starts_with(u"[Two]"));
    CHECK(forms.Byte(10) == 2);
    forms.pages->Key(u'+');
    CHECK(ValueOf(*forms.pages, forms.Control(0)).starts_with(u"[One]"));
}

TEST_CASE("a one-of with every option suppressed shows [] and changes nothing")
{
    ifr::Builder questions;
    // The condition tests the question's own value, so storing 7 below makes it true and hides
    // both options.
    questions.OneOf({.prompt = Prompt, .id = 0x100, .varStore = 1, .offset = 4}).SuppressIf().EqIdVal(0x100, 7);
    questions.Option(One, 0, EFI_IFR_TYPE_NUM_SIZE_8, 1).Option(Two, 0, EFI_IFR_TYPE_NUM_SIZE_8, 2).End().End();
    SyntheticForms forms{Texts, questions};
    uint8_t seven = 7;
    REQUIRE(SetControlValue(forms.variable, 4, 1, &seven) == EFI_SUCCESS);
    forms.pages->Paint();
    CHECK(ValueOf(*forms.pages, forms.Control(0)).starts_with(u"[] "));
    // With no option left to step to, neither key may write, not even a zero.
    forms.pages->Key(u'+');
    forms.pages->Key(u'-');
    CHECK(forms.Byte(4) == 7);
}

namespace {

// An ordered list of One, Two and Three (values 1 to 3) over `containers` bytes at offset 32.
ifr::Builder OrderedList(uint8_t containers)
{
    ifr::Builder questions;
    questions
        .Question(EFI_IFR_ORDERED_LIST_OP, {.prompt = Prompt, .id = 0x100, .varStore = 1, .offset = 32},
                  ifr::Body{}.U8(containers).U8(0))
        .Option(One, 0, EFI_IFR_TYPE_NUM_SIZE_8, 1)
        .Option(Two, 0, EFI_IFR_TYPE_NUM_SIZE_8, 2)
        .Option(Three, 0, EFI_IFR_TYPE_NUM_SIZE_8, 3)
        .End();
    return questions;
}

} // namespace

TEST_CASE("an ordered list shows the stored order and is reordered in its list")
{
    SyntheticForms forms{Texts, OrderedList(3)};
    TextPages& pages = *forms.pages;
    const uint8_t stored[] = {3, 1, 2};
    REQUIRE(SetControlValue(forms.variable, 32, 3, stored) == EFI_SUCCESS);
    pages.Paint();
    const CONTROL_OBJECT& list = forms.Control(0);
    CHECK(list.height == 3);
    CHECK(pages.Row(list.top).substr(27).starts_with(u"[Three]"));
    CHECK(pages.Row(list.top + 1).substr(27).starts_with(u"[One]"));
    CHECK(pages.Row(list.top + 2).substr(27).starts_with(u"[Two]"));

    pages.Key(u'\r');
    REQUIRE(list.editing);
    pages.Key(u'+'); // the first item cannot go higher
    // Down selects One in the second place; '+' then swaps it with Three, and the bytes go from 3,
    // 1, 2 to 1, 3, 2.
    pages.Scan(SCAN_DOWN);
    pages.Key(u'+'); // One goes first
    pages.Key(u'\r');
    CHECK(!list.editing);
    CHECK(forms.Byte(32) == 1);
    CHECK(forms.Byte(33) == 3);
    CHECK(forms.Byte(34) == 2);
    CHECK(pages.Row(list.top).substr(27).starts_with(u"[One]"));

    // Escape closes the list and keeps the order it shows.
    pages.Key(u'\r');
    pages.Scan(SCAN_DOWN);
    pages.Scan(SCAN_DOWN);
    pages.Key(u'+');
    pages.Scan(SCAN_ESC);
    CHECK(forms.Byte(33) == 2);
    CHECK(forms.Byte(34) == 3);
}

TEST_CASE("dragging the selected item of an ordered list's list moves it row by row")
{
    SyntheticForms forms{Texts, OrderedList(3)};
    TextPages& pages = *forms.pages;
    const uint8_t stored[] = {1, 2, 3};
    REQUIRE(SetControlValue(forms.variable, 32, 3, stored) == EFI_SUCCESS);
    pages.Paint();
    pages.Key(u'\r');
    auto& control = static_cast<ONE_OF_CONTROL&>(forms.Control(0));
    REQUIRE(control.popup);
    pages.Scan(SCAN_DOWN);
    pages.Scan(SCAN_DOWN); // Three
    const LABEL_PLACEMENT place = PlaceLabel(*static_cast<LABEL_CONTROL*>(control.popup));
    // One row of border, then two rows down to the third item. Left plus 2 skips the border and
    // the blank after it.
    const auto row = static_cast<uint32_t>(place.top + 1 + 2);
    const auto column = static_cast<uint32_t>(place.left + 2);
    // Frames pass no pointer events on: a caller that has them hands them to the control.
    const auto press = [&](uint32_t at) {
        // The record is new for each press but borrows the method table of the application's own
        // action object, so the control can call it.
        ACTION_OBJECT actions{};
        actions.methods = pages.application->actions->methods;
        actions.current.kind = ACTION_POINTER;
        actions.current.pointer = {at, column, 6};
        return control.methods->ProcessAction(&control, &actions);
    };
    // The list goes from 1, 2, 3 to 1, 3, 2 with the second press and to 3, 1, 2 with the third.
    CHECK(press(row) == EFI_SUCCESS);     // takes hold of Three
    CHECK(press(row - 1) == EFI_SUCCESS); // one row up
    CHECK(press(row - 2) == EFI_SUCCESS); // and one more
    pages.Key(u'\r');
    CHECK(forms.Byte(32) == 3);
    CHECK(forms.Byte(33) == 1);
    CHECK(forms.Byte(34) == 2);
}

TEST_CASE("an ordered list with fewer containers than options orders only what the value holds")
{
    SyntheticForms forms{Texts, OrderedList(2)};
    TextPages& pages = *forms.pages;
    // Three bytes are written for a list of two: the last one, 0x55, matches no option and marks
    // the byte next to the list.
    const uint8_t stored[] = {2, 1, 0x55};
    REQUIRE(SetControlValue(forms.variable, 32, 3, stored) == EFI_SUCCESS);
    pages.Paint();
    const CONTROL_OBJECT& list = forms.Control(0);
    CHECK(list.height == 2);
    CHECK(pages.Row(list.top).substr(27).starts_with(u"[Two]"));
    CHECK(pages.Row(list.top + 1).substr(27).starts_with(u"[One]"));
    CHECK(pages.Row(list.top + 2).find(u"[Three]") == std::u16string::npos);
    pages.Key(u'\r');
    pages.Key(u'-');
    pages.Key(u'\r');
    CHECK(forms.Byte(32) == 1);
    CHECK(forms.Byte(33) == 2);
    // The byte behind the containers is not the list's.
    CHECK(forms.Byte(34) == 0x55);
}

TEST_CASE("numbers show by their display and width, and only numbers that fit the width and range are taken")
{
    struct Case {
        uint8_t flags; // size and display
        uint64_t minimum;
        uint64_t maximum;
        uint64_t step;
        std::vector<uint8_t> stored;
        const char16_t* shown;
    };
    constexpr uint8_t Hex = 0x20;
    constexpr uint8_t Unsigned = 0x10;
    // The low two bits of the flags give the width: 0 is one byte, 1 two and 3 eight. 0xFFFE as a
    // signed 16-bit number is -2. 0xF6 is -10 signed but 246 unsigned, which would put 5 below the
    // minimum. A top byte of 0x80 is 2 to the 63rd, negative if read as signed. The blank after
    // each expected text keeps a longer number from matching.
    const Case cases[] = {
        {0 | Hex, 0, 0xFF, 0, {0x2A}, u"2a "},
        {1, 0x8000, 0x7FFF, 0, {0xFE, 0xFF}, u"-2 "},
        // A signed range is kept as signed: 5 lies between -10 and 10.
        {0, 0xF6, 10, 1, {5}, u"5 "},
        {3 | Unsigned, 0, UINT64_MAX, 0, {0, 0, 0, 0, 0, 0, 0, 0x80}, u"9223372036854775808 "},
    };
    for (const Case& c : cases) {
        ifr::Builder questions;
        questions
            .Numeric({.prompt = Prompt, .id = 0x100, .varStore = 1, .offset = 16}, c.minimum, c.maximum, c.step,
                     c.flags)
            .End();
        SyntheticForms forms{Texts, questions};
        REQUIRE(SetControlValue(forms.variable, 16, static_cast<uint32_t>(c.stored.size()), c.stored.data()) ==
                EFI_SUCCESS);
        forms.pages->Paint();
        CHECK(ValueOf(*forms.pages, forms.Control(0)).starts_with(c.shown));
    }
}

TEST_CASE("a signed byte refuses 300 and a step below its minimum, and '+' never clamps to the maximum")
{
    ifr::Builder questions;
    questions.Numeric({.prompt = Prompt, .id = 0x100, .varStore = 1, .offset = 16}, 0xF6, 100, 0, 0).End();
    questions.Numeric({.prompt = Prompt, .id = 0x101, .varStore = 1, .offset = 17}, 0, 10, 5, 0 | 0x10).End();
    SyntheticForms forms{Texts, questions};
    TextPages& pages = *forms.pages;
    pages.Key(u'3');
    pages.Key(u'0');
    pages.Key(u'0');
    // 300 is 0x12C; cut to a byte it would be 0x2C, or 44, and lie within the range, so the check
    // has to come before the value is narrowed. The refusal opens a message that waits for a key,
    // hence Answered.
    pages.Answered([&] { pages.Key(u'\r'); }, {u'\r'});
    CHECK(forms.Byte(16) == 0);
    CHECK(ValueOf(pages, forms.Control(0)).starts_with(u"0 "));
    CHECK(!forms.Control(0).editing);

    // 0 minus the step would pass the minimum; 8 plus 5 would pass the maximum of 10.
    pages.Scan(SCAN_DOWN);
    pages.Key(u'-');
    CHECK(forms.Byte(17) == 0);
    pages.Key(u'8');
    pages.Key(u'\r');
    CHECK(forms.Byte(17) == 8);
    pages.Key(u'+');
    CHECK(forms.Byte(17) == 8);
    pages.Key(u'-');
    CHECK(forms.Byte(17) == 3);
    // Escape while typing takes what was typed.
    pages.Key(u'7');
    // The Escape goes straight to the page, past the application's own handling of keys.
    pages.PageKey(0, SCAN_ESC);
    CHECK(forms.Byte(17) == 7);
}

TEST_CASE("the weekday of any stored date is one of the seven")
{
    struct Case {
        uint16_t year;
        uint8_t month;
        uint8_t day;
        uint8_t weekday;
    };
    // Weekdays count from Sunday as 0, so Saturday is 6 and Wednesday 3.
    const Case cases[] = {{2000, 1, 1, 6}, {2024, 2, 29, 4}, {2026, 2, 4, 3}, {1998, 12, 31, 4}};
    for (const Case& c : cases) {
        EFI_TIME date{};
        date.Year = c.year;
        date.Month = c.month;
        date.Day = c.day;
        CHECK(GetDayOfWeek(date) == c.weekday);
    }
    // Some of these are no dates, such as month 0 or day 255, so only the range of the result is
    // checked and not a certain weekday.
    for (uint16_t year : {0, 1, 100, 9999}) {
        for (uint8_t month : {0, 1, 2, 13, 255}) {
            for (uint8_t day : {0, 1, 31, 255}) {
                EFI_TIME date{};
                date.Year = year;
                date.Month = month;
                date.Day = day;
                CHECK(GetDayOfWeek(date) < 7);
            }
        }
    }
}

TEST_CASE("a date in the clock steps to a day the month has, and stays when no form of the step is taken")
{
    ifr::Builder questions;
    // Flag 0x10 makes the platform clock the storage of the date, so the question names no
    // variable store.
    questions.Question(EFI_IFR_DATE_OP, {.prompt = Prompt, .id = 0x100}, ifr::Body{}.U8(0x10)).End();
    SyntheticForms forms{Texts, questions};
    TextPages& pages = *forms.pages;
    const auto setClock = [](uint16_t year, uint8_t month, uint8_t day) {
        EFI_TIME now{};
        // The current time is read first so that only the date changes and the time of day stays
        // valid for SetTime.
        REQUIRE(RuntimeServices->GetTime(&now, nullptr) == EFI_SUCCESS);
        now.Year = year;
        now.Month = month;
        now.Day = day;
        REQUIRE(RuntimeServices->SetTime(&now) == EFI_SUCCESS);
    };
    const auto clock = [] {
        EFI_TIME now{};
        REQUIRE(RuntimeServices->GetTime(&now, nullptr) == EFI_SUCCESS);
        return now;
    };
    setClock(2000, 1, 1);
    // The pages were painted when they were built, before the clock was set, so a new paint is
    // needed.
    pages.Paint();
    CHECK(ValueOf(pages, forms.Control(0)).starts_with(u"[Saturday 01/01/2000]"));

    setClock(2026, 1, 31);
    // February has no 31st: the step up from 01/31 lands on 02/01.
    pages.Key(u'+');
    CHECK(clock().Month == 2);
    CHECK(clock().Day == 1);

    // Each step leaves the field being edited; Escape ends that before the clock is set again.
    pages.Scan(SCAN_ESC);
    setClock(2026, 3, 31);
    // The step starts from the clock and not from the date last painted: 03/31 becomes 02/28, as
    // 2026 is no leap year.
    pages.Key(u'-');
    CHECK(clock().Month == 2);
    CHECK(clock().Day == 28);
    pages.Scan(SCAN_ESC);

    // The clock keeps no year after 2097: the date stays whole, its day too.
    setClock(2097, 12, 15);
    pages.Key(u'\t');
    pages.Key(u'\t');
    pages.Key(u'+');
    CHECK(clock().Year == 2097);
    CHECK(clock().Day == 15);
    pages.Scan(SCAN_ESC);
    pages.Paint();
    CHECK(ValueOf(pages, forms.Control(0)).starts_with(u"[Sunday 12/15/2097]"));
}

TEST_CASE("typed digits roll into the field, whatever the stored field held")
{
    ifr::Builder questions;
    questions.Question(EFI_IFR_DATE_OP, {.prompt = Prompt, .id = 0x100, .varStore = 1, .offset = 24}, ifr::Body{}.U8(0))
        .End();
    SyntheticForms forms{Texts, questions};
    TextPages& pages = *forms.pages;
    // Year 12345, month 7, day 150: more digits than the typing buffers hold.
    const uint8_t date[] = {0x39, 0x30, 7, 150};
    // The bytes are the year, low byte first, then month and day: 0x3039 is 12345.
    REQUIRE(SetControlValue(forms.variable, 24, 4, date) == EFI_SUCCESS);
    pages.Key(u'\t'); // the day
    // The first digit replaces the stored 150 and does not extend it; the second digit makes 1
    // into 15.
    pages.Key(u'1');
    CHECK(ValueOf(pages, forms.Control(0)).find(u"07/01/") != std::u16string::npos);
    pages.Key(u'5');
    CHECK(ValueOf(pages, forms.Control(0)).find(u"07/15/") != std::u16string::npos);
    pages.Key(u'\t'); // the year
    CHECK(forms.Byte(27) == 15);
    for (const char16_t digit : std::u16string_view{u"2025"})
        pages.Key(digit);
    CHECK(ValueOf(pages, forms.Control(0)).find(u"/2025]") != std::u16string::npos);
    // Escape drops the digits and keeps what is stored.
    pages.Scan(SCAN_ESC);
    // A number question's Escape takes the digits, a date's does not; storing 2025 would leave
    // 0xE9 and 0x07 here.
    CHECK((forms.Byte(24) | forms.Byte(25) << 8) == 12345);
}
