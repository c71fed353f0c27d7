/*
 * Tests the one-line edit box in two ways. Edit runs a whole modal box under the simulator, types
 * into it and returns its status and final text, whereas the click test builds the control itself
 * and feeds it single actions, reading its fields in between. The question that sets the maximum
 * comes as an IFR opcode built in Ops, which the control record points into, so a record is good
 * only until the next one is made.
 */
#include "board/platform/key_code_input.h"
#include "engine/forms/controls/edit_box_control.h"
#include "engine/text/strings.h"
#include "engine/text/text_screen.h"
#include "generated/string_ids.h"
#include "tests/firmware/keyboard.h"
#include "tests/firmware/machine.h"
#include "tests/firmware/processor.h"
#include "tests/firmware/text_console.h"
#include "tests/host/support/ifr_builder.h"
#include "tests/host/support/test.h"

#include <functional>

#include <string>

namespace {

void StartBoxes()
{
    sim::SetTextModes({{100, 31}});
    REQUIRE(sim::StartDriver() == EFI_SUCCESS);
    board::InstallKeyCodeInput();
}

// Owns the opcode bytes that a record's questionOp points to. QuestionRecord replaces them on each
// call, which leaves the pointer in an earlier record stale.
ifr::Bytes Ops;

SETUP_CONTROL_RECORD QuestionRecord(const ifr::Builder& op, ControlType type)
{
    Ops = op.Ops();
    SETUP_CONTROL_RECORD record{};
    record.handle = OwnPackageList();
    record.flags = ControlLoadable;
    record.type = type;
    record.questionOp = reinterpret_cast<EFI_IFR_OP_HEADER*>(Ops.data());
    return record;
}

SETUP_CONTROL_RECORD PasswordRecord(uint16_t maximum)
{
    // The minimum is 0, so these tests can end the box with a text of any length up to the
    // maximum.
    return QuestionRecord(ifr::Builder{}.Password({.prompt = Str::EnterPassword}, 0, maximum), ControlType::Password);
}

// Takes the three arguments that Edit calls its runner with, so that the string box can be passed
// in just like the password box.
EFI_STATUS StringBox(const SETUP_CONTROL_RECORD& control, EFI_STRING_ID prompt, WideString& text)
{
    return RunStringEditBox(control, prompt, text);
}

struct Result {
    EFI_STATUS status = EFI_NOT_STARTED;
    std::u16string text;
};

// Opens the box with a text, and types into it as a person does.
template <typename Run>
Result Edit(Run run, const SETUP_CONTROL_RECORD& record, std::u16string start, const std::function<void()>& typing)
{
    // The lambda captures nothing, so the inputs and the result pass through statics. Since they
    // outlive the call, the result is cleared before each run.
    static Result result;
    static SETUP_CONTROL_RECORD question;
    static std::u16string initial;
    static Run* runner;
    question = record;
    initial = std::move(start);
    // Points at a parameter of this call, which is valid because Edit does not return before the
    // box has run to its end.
    runner = &run;
    result = {};
    sim::Start([] {
        WideString text = WideString::Copy(initial);
        // The prompt is fixed to Create New Password, whichever runner is used, and the first test
        // looks for it as the title.
        result.status = (*runner)(question, Str::CreateNewPassword, text);
        // Read after the runner has returned, so it shows what the caller of the box would be left
        // with, also after Esc.
        result.text = text.View();
    });
    sim::RunFor(100);
    typing();
    REQUIRE(sim::RunToEnd());
    return result;
}

} // namespace

TEST_CASE("a masked box shows one mask for each character, refuses others than ASCII, and keeps to its maximum")
{
    StartBoxes();
    const Result typed = Edit(RunPasswordEditBox, PasswordRecord(6), u"", [] {
        sim::Type(u"ab");
        sim::Tap(u'\u00E9'); // refused in a masked box
        // With the accented letter refused the field holds "ab", so there is room for four more: c
        // to f go in, g and h are dropped, and six masks show.
        sim::Type(u"cdefgh");
        CHECK(sim::TextScreenContains(u"******"));
        CHECK_FALSE(sim::TextScreenContains(u"abc"));
        CHECK(sim::TextScreenContains(u" Create New Password "));
        sim::Tap(u'\r');
    });
    CHECK(typed.status == EFI_SUCCESS);
    CHECK(typed.text == u"abcdef");

    // Esc after typing gives the text back as it was, and the box reports that it was left.
    const Result left = Edit(RunPasswordEditBox, PasswordRecord(6), u"old", [] {
        sim::Type(u"xy");
        sim::Tap(SCAN_ESC);
    });
    CHECK(left.status == EFI_UNSUPPORTED);
    CHECK(left.text == u"old");
}

TEST_CASE("a plain box takes any character, backspace ends at the empty text, and a long start text is cut")
{
    StartBoxes();
    const SETUP_CONTROL_RECORD string =
        QuestionRecord(ifr::Builder{}.String({.prompt = Str::EnterPassword}, 0, 5), ControlType::String);
    const Result typed = Edit(StringBox, string, u"abcdefgh", [] {
        // The start text of 8 characters is cut to the maximum of 5. Five backspaces empty it and
        // the last two find nothing to remove.
        for (int i = 0; i < 7; ++i)
            sim::Tap(u'\b');
        sim::Type(u"\u00E9t\u00E9");
        sim::Tap(u'\r');
    });
    CHECK(typed.status == EFI_SUCCESS);
    CHECK(typed.text == u"\u00E9t\u00E9");

    // Left with Esc: the string box answers with the status of loading, and the text stays.
    const Result left = Edit(StringBox, string, u"abc", [] {
        sim::Tap(u'\b');
        sim::Tap(SCAN_ESC);
    });
    CHECK(left.status == EFI_SUCCESS);
    CHECK(left.text == u"abc");
}

TEST_CASE("the box puts back the screen it covered")
{
    StartBoxes();
    // Puts a freshly set up buffer on the console in full, so that the picture taken next is a
    // known one and matches the buffer.
    InitTextScreenBuffer();
    MarkAllRowsDirty();
    FlushScreenBuffer();
    const std::u16string before = sim::TextScreen();
    Edit(RunPasswordEditBox, PasswordRecord(20), u"", [] {
        // Without this check the comparison at the end would also pass if no box had ever been
        // drawn.
        CHECK(sim::TextScreenContains(u"\u250C"));
        sim::Tap(SCAN_ESC);
    });
    // Sends rows still waiting in the buffer to the console before the two pictures are compared.
    FlushScreenBuffer();
    CHECK(sim::TextScreen() == before);
}

TEST_CASE("a click outside the box puts the text back as Esc does, one inside enters it")
{
    StartBoxes();
    UI_OBJECT* box = nullptr;
    REQUIRE(ConstructEditBox(&box) == EFI_SUCCESS);
    const SETUP_CONTROL_RECORD record = PasswordRecord(8);
    REQUIRE(EditBoxMethods.SetText(box, u"abc") == EFI_SUCCESS);
    REQUIRE(box->methods->LoadRecord(box, &record) == EFI_SUCCESS);
    box->methods->Paint(box);
    auto& edit = *static_cast<EDIT_BOX_CONTROL*>(box);
    ScopedActionObject actions;
    // Hands one action straight to the control and returns its status. No simulated run is needed,
    // because ProcessAction returns after each action instead of waiting for keys.
    const auto act = [&](ACTION_RECORD action) {
        actions.Get()->current = action;
        return box->methods->ProcessAction(box, actions.Get());
    };
    const auto type = [&](char16_t character) {
        ACTION_RECORD key{};
        key.kind = ACTION_KEY;
        key.key.Key.UnicodeChar = character;
        return act(key);
    };
    const auto click = [&](uint32_t column, uint32_t row) {
        ACTION_RECORD pointer{};
        pointer.kind = ACTION_POINTER;
        // The pointer record takes the row before the column, the reverse of this lambda's
        // parameters.
        pointer.pointer = {row, column, 4};
        return act(pointer);
    };
    CHECK(type(u'd') == EFI_SUCCESS);
    CHECK(edit.editing == 1);
    // The cell at 0, 0 lies outside the frame, so the typed d is dropped and editing ends with the
    // text as it was loaded.
    CHECK(click(0, 0) == EFI_SUCCESS);
    CHECK(std::u16string_view{edit.text} == u"abc");
    CHECK(edit.editing == 0);
    CHECK(type(u'e') == EFI_SUCCESS);
    // One cell right of and below the top-left corner is inside the frame, so this click keeps the
    // typed e.
    CHECK(click(edit.left + 1u, edit.top + 1u) == EFI_SUCCESS);
    CHECK(std::u16string_view{edit.text} == u"abce");
    CHECK(edit.editing == 0);
    ACTION_RECORD tick{};
    tick.kind = ACTION_TIMER;
    // The box has no use for a timer tick and says so, rather than reporting it as handled.
    CHECK(act(tick) == EFI_UNSUPPORTED);
    box->methods->Release(box, true);
}
