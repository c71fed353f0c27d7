/*
 * Tests the label and memo controls by what they draw and measure. Make constructs a control and
 * loads it with a record over an op, as a form would; the test then sets size, position and
 * colours through the method tables and calls Paint. The checks read characters and attributes
 * from TextScreen.drawn, the image before any flush to the console, so no time has to run.
 * Controls are released at the end of the tests that make them, and the ops they were loaded from
 * live in the test until then.
 */
#include "board/platform/key_code_input.h"
#include "engine/forms/controls/frame_layout.h"
#include "engine/forms/controls/label_control.h"
#include "engine/forms/controls/memo_control.h"
#include "engine/text/strings.h"
#include "engine/text/text_output.h"
#include "engine/text/text_screen.h"
#include "tests/firmware/machine.h"
#include "tests/firmware/text_console.h"
#include "tests/host/support/test.h"

#include <string>

namespace {

void StartControls()
{
    // Comes before the driver starts, so that it finds this mode. The positions in the tests below
    // are worked out for 100 columns and 31 rows.
    sim::SetTextModes({{100, 31}});
    REQUIRE(sim::StartDriver() == EFI_SUCCESS);
    board::InstallKeyCodeInput();
}

// A row of the drawn image, before any flush.
std::u16string DrawnRow(int row)
{
    const TEXT_SCREEN_BUFFER& screen = *TextScreen.drawn;
    // Exactly one row's worth of characters, since the buffer has no ending between rows; an index
    // into the result is a screen column.
    return {&screen.Characters[TextScreen.CellOf(0, row)], TextScreen.columns};
}

uint8_t DrawnAttribute(int column, int row)
{
    return TextScreen.drawn->Attributes[TextScreen.CellOf(column, row)];
}

std::u16string DrawnText()
{
    std::u16string text;
    for (int row = 0; row < TextScreen.rows; ++row)
        text += DrawnRow(row) + u'\n';
    return text;
}

// A loadable record of the program's own strings over an op.
SETUP_CONTROL_RECORD RecordOver(const void* op)
{
    SETUP_CONTROL_RECORD record{};
    // The string ids in the ops belong to this package list, where AddStringInAllLanguages puts
    // the test's texts.
    record.handle = OwnPackageList();
    record.flags = ControlLoadable;
    // The record holds only a pointer to the op, so the op must outlive its use; the cast is
    // needed because the field is not const.
    record.questionOp = static_cast<EFI_IFR_OP_HEADER*>(const_cast<void*>(op));
    return record;
}

// The constructor passed in has to be the one for Control, since the cast at the end is not
// checked. The caller owns the result and gives it back with Release.
template <typename Control>
Control& Make(EFI_STATUS (*construct)(UI_OBJECT**), const void* op)
{
    UI_OBJECT* object = nullptr;
    REQUIRE(construct(&object) == EFI_SUCCESS);
    // The record is gone when this returns, but the op it points to is the caller's and stays.
    const SETUP_CONTROL_RECORD record = RecordOver(op);
    REQUIRE(object->methods->LoadRecord(object, &record) == EFI_SUCCESS);
    return *static_cast<Control*>(object);
}

} // namespace

TEST_CASE("a window is limited to the screen before it is centred, and keeps off the last row and column")
{
    StartControls();
    REQUIRE(TextScreen.columns == 100);
    // String id 0 stands for no text; what the window shows is set through SetLabelTitle.
    const MEMO_TEXT_OP op = MemoTextOp(0);
    auto& label = Make<LABEL_CONTROL>(ConstructLabel, &op);
    CHECK(label.framed == 1);
    REQUIRE(SetLabelTitle(label, u"Settings") == EFI_SUCCESS);
    label.methods->SetNotify(&label, nullptr, nullptr, nullptr);
    ControlMethods(&label).SetColors(&label, 0x0F, 0x10);

    ControlMethods(&label).Resize(&label, 40, 5);
    REQUIRE(label.methods->Paint(&label) == EFI_SUCCESS);
    // (100 - 40) / 2 = 30 columns to the left and (31 - 5) / 2 = 13 rows above.
    CHECK(label.left == 30);
    CHECK(label.top == 13);
    // The title with a space on each side takes 10 of the 40 columns and the corners 2, which
    // leaves 14 line characters on either side.
    CHECK(DrawnRow(13).substr(30, 40) ==
          u"\u250C\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500 Settings "
          u"\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2510");
    CHECK(DrawnRow(17)[30] == u'\u2514');
    // Foreground and background are combined into one attribute: 0x0F | 0x10 = 0x1F.
    CHECK(DrawnAttribute(31, 14) == 0x1F);

    // Wider than the screen: ten columns less than the screen. Taller: every row but the last.
    InitTextScreenBuffer();
    ControlMethods(&label).Resize(&label, 300, 200);
    label.methods->Paint(&label);
    CHECK(label.width == 90);
    // Centred with the limited width: (100 - 90) / 2 = 5. With the width of 300 that was asked
    // for, the start would lie left of the screen.
    CHECK(label.left == 5);
    CHECK(label.height == 30);
    CHECK(label.top == 0);
    CHECK(DrawnRow(29)[5] == u'\u2514');
    CHECK(DrawnRow(30) == std::u16string(100, u' '));
    label.methods->Release(&label, true);
}

TEST_CASE("a separated window has a title box above its body and a box of footer lines below")
{
    StartControls();
    const MEMO_TEXT_OP op = MemoTextOp(0);
    auto& label = Make<LABEL_CONTROL>(ConstructLabel, &op);
    label.separated = 1;
    REQUIRE(SetLabelTitle(label, u"Boot Menu") == EFI_SUCCESS);
    // The footer breaks both at "\r\n" and at a bare "\n", which makes three lines here.
    REQUIRE(SetLabelFooter(label, u"Up and Down to move\r\nEnter to choose\nA footer line far too long for this box") ==
            EFI_SUCCESS);
    ControlMethods(&label).SetColors(&label, 0x0F, 0x10);
    ControlMethods(&label).Resize(&label, 30, 6);
    REQUIRE(label.methods->Paint(&label) == EFI_SUCCESS);
    const int top = label.top;
    const std::u16string text = DrawnText();
    // Column 35 is the left edge, (100 - 30) / 2. The title box starts two rows above the body and
    // shares the body's top row, where the corner becomes a branch.
    CHECK(DrawnRow(top - 2)[35] == u'\u250C');
    CHECK(DrawnRow(top - 1).find(u" Boot Menu ") != std::u16string::npos);
    CHECK(DrawnRow(top)[35] == u'\u251C');
    // The body has 6 rows, so its last is top + 5. The three footer lines take top + 6 to top + 8,
    // and the closing border is at top + 9.
    CHECK(DrawnRow(top + 5)[35] == u'\u251C');
    CHECK(DrawnRow(top + 6).find(u"Up and Down to move") != std::u16string::npos);
    CHECK(DrawnRow(top + 7).find(u"Enter to choose") != std::u16string::npos);
    // Cut to width - 5 characters and "...".
    CHECK(DrawnRow(top + 8).find(u"A footer line far too lon...") != std::u16string::npos);
    CHECK(DrawnRow(top + 9)[35] == u'\u2514');
    label.methods->Release(&label, true);
}

TEST_CASE("a memo wraps its text, aligns each line, and measures its rows")
{
    StartControls();
    const EFI_STRING_ID id = AddStringInAllLanguages(OwnPackageList(), u"The quick brown fox jumps over the lazy dog");
    const MEMO_TEXT_OP op = MemoTextOp(id);
    auto& memo = Make<MEMO_CONTROL>(ConstructMemo, &op);
    // Black on the background of colour position 1.
    CHECK(memo.foreground == 0x00);
    CHECK(memo.background == 0x70);
    CHECK(memo.alignment == 1);
    // Only 0 to 2 are alignments. The refused call must leave the 1 in place, since the rows
    // checked below are drawn with it.
    CHECK(MemoControlMethods.SetTextAlignment(&memo, 3) == EFI_INVALID_PARAMETER);
    CHECK(memo.methods->SetNotify(&memo, nullptr, nullptr, nullptr) == EFI_UNSUPPORTED);

    REQUIRE(ControlMethods(&memo).Resize(&memo, 16, 4) == EFI_SUCCESS);
    ControlMethods(&memo).MoveTo(&memo, 10, 5);
    uint16_t rows = 0;
    REQUIRE(ControlMethods(&memo).MeasureHeight(&memo, nullptr, &rows) == EFI_SUCCESS);
    // "The quick brown" has 15 characters and "fox jumps over" 14; neither has room for its next
    // word in 16 columns, so the text needs three rows.
    CHECK(rows == 3);
    REQUIRE(memo.methods->Paint(&memo) == EFI_SUCCESS);
    CHECK(DrawnRow(5).substr(10, 16) == u"The quick brown ");
    CHECK(DrawnRow(6).substr(10, 16) == u"fox jumps over  ");
    CHECK(DrawnRow(7).substr(10, 16) == u"the lazy dog    ");
    CHECK(memo.linesShown == 3);
    CHECK(DrawnAttribute(10, 5) == 0x70);

    // The last line has 12 characters in 16 columns. Alignment 2 puts the 4 spare columns before
    // it, 0 splits them into 2 and 2, and 1 above left them behind it.
    REQUIRE(MemoControlMethods.SetTextAlignment(&memo, 2) == EFI_SUCCESS);
    memo.methods->Paint(&memo);
    CHECK(DrawnRow(7).substr(10, 16) == u"    the lazy dog");
    REQUIRE(MemoControlMethods.SetTextAlignment(&memo, 0) == EFI_SUCCESS);
    memo.methods->Paint(&memo);
    CHECK(DrawnRow(7).substr(10, 16) == u"  the lazy dog  ");

    // In a frame, the frame's width less its margin and two more columns.
    FRAME_OBJECT frame{};
    frame.layout.width = 12;
    REQUIRE(ControlMethods(&memo).MeasureHeight(&memo, &frame, &rows) == EFI_SUCCESS);
    // The frame's width decides here and not the 16 columns of the memo itself, so the same text
    // now takes 8 rows instead of 3.
    CHECK(rows == 8);

    // A memo without a text draws nothing.
    const MEMO_TEXT_OP none = MemoTextOp(0);
    auto& empty = Make<MEMO_CONTROL>(ConstructMemo, &none);
    CHECK(empty.methods->Paint(&empty) == EFI_OUT_OF_RESOURCES);
    CHECK(ControlMethods(&empty).MeasureHeight(&empty, nullptr, &rows) == EFI_OUT_OF_RESOURCES);
    empty.methods->Release(&empty, true);
    memo.methods->Release(&memo, true);
}

TEST_CASE("a help memo scrolls by a line with its keys and never past its text")
{
    StartControls();
    const EFI_STRING_ID id = AddStringInAllLanguages(OwnPackageList(), u"one\ntwo\nthree\nfour\nfive\nsix");
    const MEMO_TEXT_OP op = MemoTextOp(id);
    auto& memo = Make<MEMO_CONTROL>(ConstructMemo, &op);
    // The scroll keys work only in a memo of the help frame, as the end of this test shows.
    memo.frameKind = FrameHelp;
    ControlMethods(&memo).Resize(&memo, 10, 3);
    ControlMethods(&memo).MoveTo(&memo, 0, 2);
    ScopedActionObject actions;
    REQUIRE(actions);
    const auto press = [&](char16_t key) {
        // Cleared each time, so that nothing of the action before is left beside the new key.
        actions.Get()->current = {};
        actions.Get()->current.kind = ACTION_KEY;
        actions.Get()->current.key.Key.UnicodeChar = key;
        return memo.methods->ProcessAction(&memo, actions.Get());
    };
    memo.methods->Paint(&memo);
    CHECK(DrawnRow(2).substr(0, 5) == u"one  ");
    CHECK(press(u'm') == EFI_SUCCESS);
    CHECK(DrawnRow(2).substr(0, 5) == u"two  ");
    // Six lines in three rows can start at "four" at the latest. Two of these presses get there
    // from "two", and the other three must change nothing.
    for (int i = 0; i < 5; ++i)
        press(u'm');
    CHECK(DrawnRow(2).substr(0, 5) == u"four ");
    CHECK(DrawnRow(4).substr(0, 5) == u"six  ");
    // The presses beyond the end were not saved up: one step back moves the text at once, from
    // "four" to "three".
    CHECK(press(u'k') == EFI_SUCCESS);
    CHECK(DrawnRow(2).substr(0, 5) == u"three");
    // A key that does not scroll is reported as not handled, even in the help frame.
    CHECK(press(u'x') == EFI_UNSUPPORTED);

    // Outside the help frame the keys are someone else's.
    memo.frameKind = FrameMain;
    CHECK(press(u'm') == EFI_UNSUPPORTED);
    // No refresh interval: a timer does nothing.
    actions.Get()->current = {};
    actions.Get()->current.kind = ACTION_TIMER;
    CHECK(memo.methods->ProcessAction(&memo, actions.Get()) == EFI_UNSUPPORTED);
    memo.methods->Release(&memo, true);
}

TEST_CASE("wrapping a text of thousands of characters keeps every one of them")
{
    StartControls();
    std::u16string text;
    for (int i = 0; i < 1500; ++i)
        text += u"word ";
    uint16_t lines = 0;
    const WideString wrapped = WrapText(text, 20, lines);
    // Four words of 5 characters with their spaces fill 20 columns, and 1500 / 4 = 375.
    CHECK(lines == 375);
    size_t words = 0;
    for (uint16_t i = 0; i < lines; ++i) {
        // The last line keeps the text's closing space.
        const std::u16string_view line = TextLine(wrapped, i);
        // Spaces at the end are cut off before comparing. A line counts only if it holds exactly
        // four whole words, so the sum reaches 375 * 4 = 1500 only when no line has lost or split
        // one.
        words += line.substr(0, line.find_last_not_of(u' ') + 1) == u"word word word word" ? 4 : 0;
    }
    CHECK(words == 1500);
}
