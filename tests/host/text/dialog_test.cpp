/*
 * Runs the text-mode boxes on a simulated console of 100 columns by 31 rows and checks both what
 * they draw and what they return. A box that waits for keys is started through sim::Start, given
 * time to appear, driven with key taps and then run to its end, while the progress box returns
 * after each step and is called directly. StartDialogs has to come first in a test, and the checks
 * on positions rest on the console size it sets.
 */
#include "board/platform/key_code_input.h"
#include "engine/post/post_manager.h"
#include "engine/post/post_state.h"
#include "engine/startup.h"
#include "engine/text/strings.h"
#include "engine/text/text_boxes.h"
#include "engine/text/text_screen.h"
#include "tests/firmware/keyboard.h"
#include "tests/firmware/machine.h"
#include "tests/firmware/processor.h"
#include "tests/firmware/text_console.h"
#include "tests/host/support/test.h"

#include <functional>
#include <string>

namespace {

void StartDialogs()
{
    sim::SetTextModes({{100, 31}});
    REQUIRE(sim::StartDriver() == EFI_SUCCESS);
    board::InstallKeyCodeInput();
}

// The fields' text buffers hold 8 characters each, so the maxima of 6 and 4 used below leave room
// for the terminator. They keep their contents between dialogs, which is how the Esc check can
// compare with the texts stored by the run before it.
char16_t First[8];
char16_t Second[8];
TEXT_ENTRY_ITEM Fields[2];

// The callback has to end the dialog itself, with Enter on the last field or with Esc, because
// RunToEnd is required to succeed before the status is read.
EFI_STATUS Enter(const std::function<void()>& keys)
{
    // Static because the lambda below captures nothing. The reset on the next line keeps the
    // result of an earlier dialog from passing for this one.
    static EFI_STATUS status;
    status = EFI_NOT_STARTED;
    sim::Start([] {
        status = PostManager.ShowTextEntryBox(ProgramHiiHandle, AddStringInAllLanguages(OwnPackageList(), u"Address"),
                                              Fields, 2, nullptr);
    });
    // Gives the started call time to draw the dialog, so that checks made inside keys find it on
    // the screen.
    sim::RunFor(100);
    keys();
    REQUIRE(sim::RunToEnd());
    return status;
}

// Both fields share the filter and the maximum, but masking applies to the first one alone.
void SetFields(uint8_t filter, uint8_t masked, uint8_t maximum)
{
    const EFI_STRING_ID host = AddStringInAllLanguages(OwnPackageList(), u"Host");
    const EFI_STRING_ID port = AddStringInAllLanguages(OwnPackageList(), u"Port number");
    Fields[0] = {host, maximum, filter, masked, First};
    Fields[1] = {port, maximum, filter, 0, Second};
}

} // namespace

TEST_CASE("the text-entry dialog filters each field, moves with Tab, and copies the texts back on the last Enter")
{
    StartDialogs();
    std::u16string_view{u"7"}.copy(First, 1);
    SetFields(TEXT_ENTRY_ITEM::Digits, 0, 6);
    const EFI_STATUS entered = Enter([] {
        CHECK(sim::TextScreenContains(u" Address "));
        CHECK(sim::TextScreenContains(u"Port number  ["));
        // Backspace removes the 7 that the field started with. Of "a1!2" only the digits pass the
        // filter, so the field holds "12".
        sim::Tap(u'\b');
        sim::Type(u"a1!2");
        sim::Tap(u'\t');
        sim::Type(u"3");
        // The brackets enclose as many cells as the maximum: two digits and four blanks make 6.
        CHECK(sim::TextScreenContains(u"[12    ]"));
        sim::Tap(u'\r');
    });
    CHECK(entered == EFI_SUCCESS);
    CHECK(std::u16string_view{First} == u"12");
    CHECK(std::u16string_view{Second} == u"3");

    // Esc leaves both as they were.
    const EFI_STATUS left = Enter([] {
        // Enter on the first field only moves on to the second, so both fields have been edited by
        // the time Esc discards the lot.
        sim::Type(u"45");
        sim::Tap(u'\r');
        sim::Type(u"6");
        sim::Tap(SCAN_ESC);
    });
    CHECK(left == EFI_ABORTED);
    CHECK(std::u16string_view{First} == u"12");
    CHECK(std::u16string_view{Second} == u"3");
    // This call is refused at once and waits for no key, so it needs no sim::Start.
    CHECK(PostManager.ShowTextEntryBox(nullptr, 0, Fields, 2, nullptr) == EFI_UNSUPPORTED);
}

TEST_CASE("a masked field shows a mask for each character and keeps to its maximum")
{
    StartDialogs();
    // Five characters against a maximum of 4: the dialog cuts the text to "abcd", which shows as
    // four masks and is what comes back in First.
    std::u16string_view{u"abcde"}.copy(First, 5);
    SetFields(0, 1, 4);
    const EFI_STATUS entered = Enter([] {
        CHECK(sim::TextScreenContains(u"[****]"));
        CHECK_FALSE(sim::TextScreenContains(u"abcd"));
        sim::Tap(u'\r');
        sim::Tap(u'\r');
    });
    CHECK(entered == EFI_SUCCESS);
    CHECK(std::u16string_view{First} == u"abcd");
}

TEST_CASE("a progress box fills its bar, changes its message and reports a key typed meanwhile")
{
    StartDialogs();
    // Open fills in this handle, the updates pass it back, and Close sets it to null again.
    void* box = nullptr;
    BOX_KEY key{};
    REQUIRE(RunProgressBox(ProgressOpen, u"Flashing", u"Writing the new firmware", u"Do not switch off", 0, &box,
                           &key) == EFI_SUCCESS);
    REQUIRE(box != nullptr);
    // The box is drawn into the screen buffer, and the console that the checks read follows only
    // after a flush.
    FlushScreenBuffer();
    CHECK(sim::TextScreenContains(u" Flashing "));
    CHECK(sim::TextScreenContains(u"0%"));
    CHECK(sim::TextScreenContains(u" Do not switch off "));

    // 26 cells inside the 28-column box: a bar of 25, which divides 100, so 4 % a cell.
    sim::PressKey(SCAN_ESC);
    // The Esc pressed before this call is reported through key. The null title and footer are
    // accepted in an update, which here changes the message and the percentage.
    CHECK(RunProgressBox(ProgressUpdate, nullptr, u"Checking it", nullptr, 40, &box, &key) == EFI_SUCCESS);
    CHECK(key.scanCode == SCAN_ESC);
    FlushScreenBuffer();
    CHECK(sim::TextScreenContains(u"40%"));
    CHECK(sim::TextScreenContains(u"Checking it"));
    // 40 % at 4 % a cell makes 10 full cells. The blank after them and the refusal of 11 in a row
    // pin the length exactly.
    CHECK(sim::TextScreenContains(u"\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588 "));
    CHECK_FALSE(sim::TextScreenContains(u"\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588"));
    RunProgressBox(ProgressUpdate, nullptr, nullptr, nullptr, 100, &box, &key);
    FlushScreenBuffer();
    CHECK(sim::TextScreenContains(u"100%"));
    // At 100 % the 26th cell is filled too, although 25 cells of 4 % already add up to 100.
    CHECK(sim::TextScreenContains(std::u16string(26, u'\u2588')));

    CHECK(RunProgressBox(ProgressClose, nullptr, nullptr, nullptr, 0, &box, nullptr) == EFI_SUCCESS);
    CHECK(box == nullptr);
    // Close has set the handle to null, so a second Close is refused, as is an update without a
    // place for the handle.
    CHECK(RunProgressBox(ProgressClose, nullptr, nullptr, nullptr, 0, &box, nullptr) == EFI_UNSUPPORTED);
    CHECK(RunProgressBox(ProgressUpdate, nullptr, nullptr, nullptr, 0, nullptr, nullptr) == EFI_UNSUPPORTED);
}

namespace {

// The box's frame on the console: its top-left corner and its size.
struct Frame {
    size_t left = 0;
    size_t top = 0;
    size_t width = 0;
    size_t height = 0;
};

// Looks row by row for the top-left corner, then walks right and down to the matching corners. The
// walk counts steps between corners, so one is added to get the size: corners in columns 27 and 71
// are 44 apart and give a width of 45. Without a box on the screen the frame stays all zero.
Frame FindFrame()
{
    Frame frame;
    for (size_t row = 0; row < 31; ++row) {
        for (size_t column = 0; column < 100; ++column) {
            if (sim::TextCellAt(column, row).character != u'\u250C')
                continue;
            frame.left = column;
            frame.top = row;
            while (sim::TextCellAt(column + frame.width, row).character != u'\u2510')
                ++frame.width;
            while (sim::TextCellAt(column, row + frame.height).character != u'\u2514')
                ++frame.height;
            frame.width += 1;
            frame.height += 1;
            return frame;
        }
    }
    return frame;
}

} // namespace

TEST_CASE("a driver's Yes/No box at POST is centred, in the plain colours, at most 45 columns wide")
{
    StartDialogs();
    POST_STATUS = PostPhase::PostDone;
    static uint8_t answer;
    sim::Start([] {
        PostManager.ShowPostMessageBox(u"Firmware", u"Apply the settings that the update brought, now and for good?", 3,
                                       &answer);
    });
    sim::RunFor(200);
    const Frame frame = FindFrame();
    CHECK(frame.width == 45);
    CHECK(frame.left == (100 - 45) / 2);
    CHECK(frame.top == (31 - frame.height) / 2);
    // In text attributes the low four bits are the foreground and the next ones the background:
    // 0x1F is white on blue, 0x0F white on black.
    CHECK(sim::TextCellAt(frame.left + 1, frame.top + 1).attribute == 0x1F);
    const size_t yes = sim::TextScreen().find(u"Yes");
    REQUIRE(yes != std::u16string::npos);
    // The screen text has 101 characters to a row, 100 cells and a separator, so the remainder is
    // the column and the quotient the row. Yes has the focus first and is drawn in 0x0F until
    // Right moves it to No.
    CHECK(sim::TextCellAt(yes % 101, yes / 101).attribute == 0x0F);
    sim::Tap(SCAN_RIGHT);
    CHECK(sim::TextCellAt(yes % 101, yes / 101).attribute == 0x1F);
    sim::Tap(u'\r');
    REQUIRE(sim::RunToEnd());
    // The answer is the index of the button, so No, the second one, gives 1.
    CHECK(answer == 1);
}

TEST_CASE("a message taller than the screen keeps the box and its buttons on the screen")
{
    StartDialogs();
    std::u16string message;
    for (int i = 0; i < 60; ++i)
        message += u"Line\r\n";
    // The lambda captures nothing and reaches the text through this static, which also keeps the
    // characters alive while the box is open.
    static std::u16string text;
    text = message;
    static uint8_t answer;
    sim::Start([] { ShowEngineMessageBox(u"Long", text.c_str(), 2, &answer); });
    sim::RunFor(200);
    const Frame frame = FindFrame();
    CHECK(frame.top == 0);
    CHECK(frame.height == 30); // every row but the last
    CHECK(sim::TextScreenContains(u"Cancel"));
    sim::Tap(u'\r');
    REQUIRE(sim::RunToEnd());
    CHECK(answer == 0);
}
