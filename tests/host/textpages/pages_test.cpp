/*
 * Drives the board's own forms as text pages: tabs, sub-forms, the kinds of question, saving, the
 * password dialog and the clock. Each test builds a TextPages, reaches a question with OpenTab and
 * FocusPrompt, and sends keys or a click. Results are checked in up to three places: the screen
 * rows, the cached variable that holds unsaved edits, and the simulated firmware's variables or
 * clock. Steps within a test build on one another, so the expected values depend on the keys sent
 * before them.
 */
#include "tests/host/textpages/text_pages_fixture.h"

#include "common/services.h"

#include "engine/text/text_screen.h"
#include "engine/text_pages/screen_layout.h"
#include "engine/variables/variable_cache.h"
#include "tests/firmware/clock.h"
#include "tests/firmware/nvram.h"
#include "tests/firmware/text_console.h"
#include "uefi/runtime_services.h"
#include <algorithm>

namespace {

constexpr EFI_GUID SetupVendor = "EC87D643-EBA4-4BB5-A1E5-3F3E36B20DA9"_guid;

// Where the columns of a layout lie: questions start at the main frame's left plus its margin.
struct Layout {
    uint16_t columns;
    uint16_t rows;
    size_t valueColumn;   // on screen
    size_t keyHelpColumn; // of the key-help frame
    size_t keyHelpTop;
};
constexpr Layout Layouts[] = {{80, 24, 3 + 24, 54, 13}, {100, 31, 3 + 37, 67, 16}};

size_t RowOf(const TextPages& pages, std::u16string_view text)
{
    for (size_t row = 0; row < TextScreen.rows; ++row) {
        if (pages.Row(row).find(text) != std::u16string::npos)
            return row;
    }
    // FAIL ends the test, so the return only satisfies the compiler.
    FAIL("not on screen");
    return 0;
}

uint8_t SetupByte(size_t offset)
{
    // The cache is read anew on every call, so the byte shows edits not yet saved; at() throws if
    // the variable is shorter.
    return Cached(u"Setup", SetupVendor).at(offset);
}

} // namespace

TEST_CASE("the board's forms open as text pages in both layouts, with their frames where the layout puts them")
{
    for (const Layout& layout : Layouts) {
        // Each round starts the board again, and its pages are released before the next layout is
        // built.
        TextPages pages{layout.columns, layout.rows};
        CHECK(pages.Row(0).find(u"Velk Setup Utility - Copyright (C) 2026") != std::u16string::npos);
        CHECK(pages.Row(layout.rows - 1).find(u"Version 1.14.1030. Copyright (C) 2026") != std::u16string::npos);
        // The root page shows the exit actions.
        CHECK(pages.Row(3).substr(3).starts_with(u"Load Fail-Safe Defaults"));
        CHECK(pages.Row(8).substr(3).starts_with(u"Reset Without Saving"));

        pages.OpenTab(u"Main");
        CHECK(pages.Row(1).find(u" Pinboard  Main  Tuning  Advanced  Monitor  Boot  Tool  Exit ") !=
              std::u16string::npos);
        const size_t date = RowOf(pages, u"System Date");
        CHECK(pages.Row(date).substr(layout.valueColumn).starts_with(u"[Wednesday 02/04/2026]"));
        CHECK(pages.Row(layout.keyHelpTop).substr(layout.keyHelpColumn).starts_with(u"\u2191\u2193: Select Item"));
        // The help frame shows the focused question's help.
        CHECK(pages.Row(3).substr(layout.keyHelpColumn).starts_with(u"The date of the"));
        // The high digit is the background, the same 7 in both; the focused row has foreground F
        // and the next one 1.
        CHECK(sim::TextCellAt(3, date).attribute == 0x7F);
        CHECK(sim::TextCellAt(3, date + 1).attribute == 0x71);
    }
}

TEST_CASE("Left and Right move between the tabs and wrap, and a sub-form opens with Enter and Esc leaves it")
{
    TextPages pages{80, 24};
    pages.OpenTab(u"Exit");
    pages.Scan(SCAN_RIGHT);
    // Exit is the last tab of the bar, so Right wraps to the first, Pinboard.
    CHECK(pages.Shows(u"Pinned Settings"));
    pages.Scan(SCAN_LEFT);
    CHECK(pages.Page().Record().pageId == ActivePageIndex());
    pages.OpenTab(u"Advanced");
    REQUIRE(pages.FocusPrompt(u"Storage Configuration"));
    const uint32_t advanced = ActivePageIndex();
    pages.Key(u'\r');
    CHECK(ActivePageIndex() != advanced);
    CHECK(pages.Shows(u"SATA Controller"));
    // On a sub-form the tab bar shows only the tab of its top page, and ignores Left and Right.
    CHECK(pages.Row(1).find(u"Advanced") != std::u16string::npos);
    CHECK(pages.Row(1).find(u"Tuning") == std::u16string::npos);
    const uint32_t storage = ActivePageIndex();
    pages.Scan(SCAN_RIGHT);
    CHECK(ActivePageIndex() == storage);
    pages.Scan(SCAN_ESC);
    CHECK(ActivePageIndex() == advanced);
    CHECK(pages.Shows(u"\u25BA Storage Configuration"));
}

TEST_CASE("each kind of question changes by keys, and saving writes what changed")
{
    TextPages pages{80, 24};
    pages.OpenTab(u"Advanced");
    REQUIRE(pages.FocusPrompt(u"CPU Configuration"));
    pages.Key(u'\r');

    // A one-of steps through its options and wraps.
    REQUIRE(pages.FocusPrompt(u"Simultaneous Multithreading"));
    // Byte 20 of Setup holds this question, 1 for Enabled and 0 for Disabled; with two options '+'
    // and '-' each flip it.
    CHECK(pages.Shows(u"[Enabled]"));
    pages.Key(u'+');
    CHECK(SetupByte(20) == 0);
    CHECK(pages.Row(RowOf(pages, u"Simultaneous")).find(u"[Disabled]") != std::u16string::npos);
    pages.Key(u'+');
    CHECK(SetupByte(20) == 1);
    pages.Key(u'-');
    CHECK(SetupByte(20) == 0);
    // Enter opens the list of the options over the page; Enter in it takes one.
    pages.Key(u'\r');
    CHECK(pages.Focused().editing);
    CHECK(pages.Shows(u"\u2502 Enabled  \u2502"));
    pages.Scan(SCAN_UP);
    pages.Key(u'\r');
    CHECK(!pages.Focused().editing);
    CHECK(SetupByte(20) == 1);
    CHECK(!pages.Shows(u"\u2502 Enabled  \u2502"));

    // A check box, with the engine's own texts.
    REQUIRE(pages.FocusPrompt(u"Virtualisation"));
    // No starting value is assumed: the byte must come out with its lowest bit flipped, and the
    // text must be the opposite of before.
    const uint8_t before = SetupByte(22);
    pages.Key(u'+');
    CHECK(SetupByte(22) == (before ^ 1));
    CHECK(pages.Row(RowOf(pages, u"Virtualisation")).find(before ? u"[Disabled]" : u"[Enabled]") !=
          std::u16string::npos);

    // A number is typed and taken with Enter; one outside the range is refused with a message.
    REQUIRE(pages.FocusPrompt(u"Active Cores"));
    pages.Key(u'1');
    pages.Key(u'2');
    CHECK(pages.Row(RowOf(pages, u"Active Cores")).find(u"12") != std::u16string::npos);
    pages.Key(u'\r');
    CHECK(SetupByte(21) == 12);
    pages.Key(u'2');
    pages.Key(u'0');
    // 20 is refused by a message that waits for a key, so the Enter runs under Answered;
    // afterwards the 12 from before is still stored and is shown again.
    pages.Answered([&] { pages.Key(u'\r'); }, {u'\r'});
    CHECK(pages.boxScreen.find(u"Invalid Input Range") != std::u16string::npos);
    CHECK(SetupByte(21) == 12);
    CHECK(pages.Row(RowOf(pages, u"Active Cores")).find(u"12 ") != std::u16string::npos);

    // Saving from the key-help frame asks first, then writes the variable.
    pages.Answered([&] { pages.Click(60, 13 + 7, 4); }, {u'\r'});
    // The click lies in column 60, row 20, inside the key-help frame that starts at column 54, row
    // 13. The question is read from boxScreen, which Answered filled while the box was open.
    CHECK(pages.boxScreen.find(u"Save configuration and exit?") != std::u16string::npos);
    CHECK(pages.application->exitFlag == 1);
    CHECK(ValuesSaved);
    // This reads the firmware's variable and not the setup cache, so it proves that the edits were
    // written.
    const auto* stored = sim::FindVariable(u"Setup", SetupVendor);
    REQUIRE(stored);
    CHECK(stored->data.at(20) == 1);
    CHECK(stored->data.at(21) == 12);
    CHECK(stored->data.at(22) == (before ^ 1));
}

TEST_CASE("a password is set through its dialog and kept encoded")
{
    TextPages pages{80, 24};
    pages.OpenTab(u"Boot");
    REQUIRE(pages.FocusPrompt(u"Security"));
    pages.Key(u'\r');
    REQUIRE(pages.FocusPrompt(u"Administrator Password"));
    // The dialog takes the password twice, so the three letters and Enter are given two times; a
    // key too few would leave it waiting and fail in Answered.
    pages.Answered([&] { pages.Key(u'\r'); }, {u'a', u'b', u'c', u'\r', u'a', u'b', u'c', u'\r'});
    CHECK(pages.boxScreen.find(u"Create New Password") != std::u16string::npos);
    constexpr EFI_GUID EngineVendor = "C811FA38-42C8-4579-A9BB-60E94EDDFB34"_guid;
    const std::vector<uint8_t> passwords = Cached(u"TyvUxeSetup", EngineVendor);
    // The checks below read bytes 40 to 79, so the variable must hold at least 80.
    REQUIRE(passwords.size() >= 80);
    CHECK(std::any_of(passwords.begin() + 40, passwords.begin() + 80, [](uint8_t b) { return b != 0; }));
    // Not the typed text itself.
    CHECK(!(passwords[40] == 'A' && passwords[42] == 'B'));
}

TEST_CASE("the date and time change the clock field by field")
{
    TextPages pages{100, 31};
    pages.OpenTab(u"Main");
    REQUIRE(pages.FocusPrompt(u"System Date"));
    const size_t row = RowOf(pages, u"System Date");
    pages.Key(u'+'); // the month
    // Only the month moves, 02/04 to 03/04; the 28 days between them are four whole weeks, so
    // Wednesday stays.
    CHECK(pages.Row(row).substr(3 + 37).starts_with(u"[Wednesday 03/04/2026]"));
    pages.Key(u'\t');
    pages.Key(u'\t'); // the year, typed
    for (const char16_t digit : std::u16string_view{u"2025"})
        pages.Key(digit);
    pages.Key(u'\t');
    // Tab has taken the typed year, and the weekday is worked out again: 03/04/2025 is a Tuesday.
    CHECK(pages.Row(row).substr(3 + 37).starts_with(u"[Tuesday 03/04/2025]"));
    EFI_TIME now{};
    REQUIRE(RuntimeServices->GetTime(&now, nullptr) == EFI_SUCCESS);
    CHECK(now.Year == 2025);
    CHECK(now.Month == 3);

    REQUIRE(pages.FocusPrompt(u"System Time"));
    pages.Key(u'-'); // the hour
    REQUIRE(RuntimeServices->GetTime(&now, nullptr) == EFI_SUCCESS);
    CHECK(now.Hour == 8);
    CHECK(pages.Row(RowOf(pages, u"System Time")).substr(3 + 37).starts_with(u"[08:"));
}
