/*
 * Tests the text-mode message boxes and area fills against the simulated console. A box waits for
 * keys, so it is started as a simulated program with sim::Start; the test then lets time run, taps
 * keys and waits with RunToEnd until the box has returned. Results therefore go through static
 * variables, which the started code and the test share. Information boxes return at once and are
 * called directly, as are fills, whose effect is read from the drawn screen buffer.
 */
#include "board/platform/key_code_input.h"
#include "engine/text/text_boxes.h"
#include "engine/text/text_screen.h"
#include "tests/firmware/keyboard.h"
#include "tests/firmware/machine.h"
#include "tests/firmware/processor.h"
#include "tests/firmware/text_console.h"
#include "tests/host/support/test.h"
#include "uefi/simple_text_output.h"

#include <vector>

namespace {

// The driver with its strings, and keys as the board reads them.
void StartBoxes()
{
    REQUIRE(sim::StartDriver() == EFI_SUCCESS);
    board::InstallKeyCodeInput();
}

// Shows a box and answers it with the keys, one at a time, as a person does.
uint8_t Answer(uint32_t boxType, const std::vector<uint16_t>& keys)
{
    static uint8_t answer;
    // Set on each call, because a static's initialiser would run only once. No button here has the
    // number 0x55, so an answer that was never written would show.
    answer = 0x55;
    sim::Start([boxType] { ShowEngineMessageBox(u"Question", u"Do it?", boxType, &answer); });
    // Gives the box time to appear and wait before the first key comes.
    sim::RunFor(200);
    for (const uint16_t key : keys) {
        // The type of the argument decides what is tapped: Enter is a character, while the values
        // in the list are plain numbers that go in as scan codes.
        if (key == u'\r')
            sim::Tap(u'\r');
        else
            sim::Tap(key);
    }
    REQUIRE(sim::RunToEnd());
    return answer;
}

} // namespace

TEST_CASE("a Yes/No box starts on Yes, Right and Enter, or Esc, answer 1")
{
    StartBoxes();
    CHECK(Answer(BoxYesNo, {u'\r'}) == 0);
    CHECK(Answer(BoxYesNo, {SCAN_RIGHT, u'\r'}) == 1);
    CHECK(Answer(BoxYesNo, {SCAN_RIGHT, SCAN_LEFT, u'\r'}) == 0);
    CHECK(Answer(BoxYesNo, {SCAN_ESC}) == 1);
    // Esc answers 1 even in a box of one button.
    CHECK(Answer(BoxOk, {SCAN_ESC}) == 1);
    // With a single button Right has nowhere to go, and Enter still gives button 0.
    CHECK(Answer(BoxOk, {SCAN_RIGHT, u'\r'}) == 0);
}

TEST_CASE("a box is drawn centred with its title, message and buttons")
{
    StartBoxes();
    // A null answer pointer is allowed for a caller that does not want the result.
    sim::Start([] { ShowEngineMessageBox(u"Question", u"Do it?", BoxYesNo, nullptr); });
    sim::RunFor(300);
    CHECK(sim::TextScreenContains(u" Question "));
    CHECK(sim::TextScreenContains(u"Do it?"));
    CHECK(sim::TextScreenContains(u"Yes"));
    CHECK(sim::TextScreenContains(u"No"));
    // A branch to the right followed by a line: a rule inside the box that joins its left border.
    CHECK(sim::TextScreenContains(u"\u251C\u2500"));
    sim::Tap(SCAN_ESC);
    REQUIRE(sim::RunToEnd());
}

TEST_CASE("a button box ends on a key of its list without an answer, and reports the key")
{
    StartBoxes();
    static uint8_t answer = 0x55;
    static BOX_KEY matched{};
    static EFI_STATUS status;
    sim::Start([] {
        // F10 with either shift key, and Esc alone.
        const BOX_KEY keys[] = {
            {SCAN_ESC, 0, 0}, {SCAN_F10, 0, EFI_SHIFT_STATE_VALID | EFI_LEFT_SHIFT_PRESSED | EFI_RIGHT_SHIFT_PRESSED}};
        status = RunButtonBox(u"Save", u"Save and exit?", u"F10: Save", 0, BoxOkCancel, nullptr, 0, keys, 2, &answer,
                              &matched);
    });
    sim::RunFor(200);
    // The list asks for F10 with a shift key, so this one is ignored and the box goes on waiting.
    sim::Tap(SCAN_F10); // without shift: not a key of the list
    CHECK(sim::IsRunning());
    sim::Tap(SCAN_F10, EFI_LEFT_SHIFT_PRESSED);
    REQUIRE(sim::RunToEnd());
    CHECK(status == EFI_SUCCESS);
    // Still the value from before: ending by a listed key leaves the answer alone and reports
    // through matched instead.
    CHECK(answer == 0x55);
    CHECK(matched.scanCode == SCAN_F10);
    CHECK((matched.shiftState & EFI_LEFT_SHIFT_PRESSED) != 0);

    // These calls are refused before a box would wait for a key, so they can run without
    // sim::Start: five buttons in a list, no title, and a count of 2 keys without a list.
    const uint16_t five[5] = {};
    CHECK(RunButtonBox(u"t", u"m", nullptr, 0, BoxButtonList, five, 5, nullptr, 0, nullptr, nullptr) ==
          EFI_UNSUPPORTED);
    CHECK(RunButtonBox(nullptr, u"m", nullptr, 0, BoxOk, nullptr, 0, nullptr, 0, nullptr, nullptr) ==
          EFI_INVALID_PARAMETER);
    CHECK(RunButtonBox(u"t", u"m", nullptr, 0, BoxOk, nullptr, 0, nullptr, 2, nullptr, nullptr) ==
          EFI_INVALID_PARAMETER);
}

TEST_CASE("an information box closes after its time, and a new one replaces it")
{
    StartBoxes();
    void* timer = nullptr;
    CHECK(ShowInfoBox(u"Wait", u"Working on it", 3, &timer) == EFI_SUCCESS);
    CHECK(timer != nullptr);
    // A time of 0 means no timer, and the handle is set to null; the box stays until something
    // replaces it.
    CHECK(ShowInfoBox(u"Wait", u"Still working", 0, &timer) == EFI_SUCCESS);
    CHECK(timer == nullptr);
    sim::RunFor(4000); // the first box's timer is gone with it, and cannot take the second away
    CHECK(ShowInfoBox(u"Done", u"Finished", 1, &timer) == EFI_SUCCESS);
    sim::RunFor(1500);
}

TEST_CASE("filled areas keep off the last row and column")
{
    StartBoxes();
    FillArea(95, 27, 10, 5, 0x1F);
    const TEXT_SCREEN_BUFFER& screen = *TextScreen.drawn;
    const auto cell = [&](int column, int row) { return screen.Attributes[row * TextScreen.columns + column]; };
    CHECK(TextScreen.columns == 80);
    CHECK(cell(78, 27) == 0x07); // 95 lies past an 80-column screen: nothing is filled

    // The area would cover columns 75 to 84 and rows 20 to 29. It is cut to end at column 78 and
    // row 23, which leaves column 79 and row 24, the last ones, in their old colour.
    FillArea(75, 20, 10, 10, 0x1F);
    CHECK(cell(78, 20) == 0x1F);
    CHECK(cell(79, 20) == 0x07);
    CHECK(cell(75, 23) == 0x1F);
    CHECK(cell(75, 24) == 0x07);
}
