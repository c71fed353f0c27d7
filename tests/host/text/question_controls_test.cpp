// The string and password questions' controls as the control-class table makes them, driven by keys, with the
// variable cache as the judge.
#include "board/platform/key_code_input.h"
#include "engine/forms/controls/control_classes.h"
#include "engine/forms/controls/text_entry_control.h"
#include "engine/security/passwords.h"
#include "engine/text/strings.h"
#include "engine/text/text_screen.h"
#include "engine/variables/variable_cache.h"
#include "generated/string_ids.h"
#include "tests/firmware/keyboard.h"
#include "tests/firmware/machine.h"
#include "tests/firmware/memory.h"
#include "tests/firmware/processor.h"
#include "tests/firmware/text_console.h"
#include "tests/host/support/ifr_builder.h"
#include "tests/host/support/test.h"

#include <cstring>
#include <functional>
#include <string>

namespace {

constexpr uint32_t SetupVariable = 0;
constexpr uint16_t StringOffset = 400;

void StartControls()
{
    sim::SetTextModes({{100, 31}});
    REQUIRE(sim::StartDriver() == EFI_SUCCESS);
    board::InstallKeyCodeInput();
}

// Holds the opcode that the record's questionOp points into. MakeControl overwrites it, so each
// test here makes a single control.
ifr::Bytes Ops;

// A control of the question, made through the control-class table with the row's notify.
CONTROL_OBJECT& MakeControl(const ifr::Builder& op, ControlType type, uint32_t variable)
{
    Ops = op.Ops();
    SETUP_CONTROL_RECORD record{};
    record.handle = OwnPackageList();
    record.flags = ControlLoadable;
    record.type = type;
    record.variableId = variable;
    record.questionOp = reinterpret_cast<EFI_IFR_OP_HEADER*>(Ops.data());
    const CONTROL_CLASS_ENTRY* row = FindControlClass(type);
    REQUIRE(row);
    UI_OBJECT* object = nullptr;
    REQUIRE(row->methods->Construct(&object) == EFI_SUCCESS);
    // The row's notify is attached before the record is loaded, so the control is complete by the
    // time it gets its question.
    if (row->notifyFlag)
        object->methods->SetNotify(object, nullptr, row->notify, row->cookie);
    REQUIRE(object->methods->LoadRecord(object, &record) == EFI_SUCCESS);
    // Column 2 and row 4 are the origin for the screen positions checked in the string test.
    ControlMethods(object).MoveTo(object, 2, 4);
    ControlMethods(object).Resize(object, 60, 1);
    ControlMethods(object).SetFocusState(object, true);
    return *static_cast<CONTROL_OBJECT*>(object);
}

// Reads the cached value as UTF-16, two bytes a character, and ends it at the first null. A value
// that fills the field has no null, and then the whole of it is returned.
std::u16string StoredText(uint32_t variable, uint16_t offset, uint16_t characters)
{
    std::u16string text(characters, u'\0');
    GetControlValue(variable, offset, characters * 2u, text.data());
    return text.substr(0, text.find(u'\0'));
}

// Enter on the control, and then the keys as a person types them.
EFI_STATUS Activate(CONTROL_OBJECT& control, const std::function<void()>& keys)
{
    // The lambda captures nothing, so the control and the status pass through statics. The status
    // is reset for each run.
    static EFI_STATUS status;
    static CONTROL_OBJECT* target;
    target = &control;
    status = EFI_NOT_STARTED;
    // Enter makes the control open its dialog, and ProcessAction does not return until that
    // closes. It runs under the simulator so that the test can go on to type.
    sim::Start([] {
        ScopedActionObject actions;
        actions.Get()->current.kind = ACTION_KEY;
        actions.Get()->current.key.Key.UnicodeChar = u'\r';
        status = target->methods->ProcessAction(target, actions.Get());
    });
    sim::RunFor(100);
    keys();
    // The keys have to close whatever the control opened, error boxes included, for the run to
    // end.
    REQUIRE(sim::RunToEnd());
    return status;
}

void Enter(std::u16string_view text)
{
    sim::Type(text);
    sim::Tap(u'\r');
}

} // namespace

TEST_CASE("a string question shows its value, takes a typed one into the cache, and refuses one out of range")
{
    StartControls();
    const EFI_STRING_ID prompt = AddStringInAllLanguages(OwnPackageList(), u"System Name");
    // The question accepts 3 to 10 characters, which takes 20 bytes in the variable.
    CONTROL_OBJECT& control = MakeControl(ifr::Builder{}.String({.prompt = prompt, .offset = StringOffset}, 3, 10),
                                          ControlType::String, SetupVariable);
    // The literal spells out its padding: 4 letters and 6 nulls are the 10 characters that the 20
    // bytes cover.
    REQUIRE(SetControlValue(SetupVariable, StringOffset, 20, u"velk\0\0\0\0\0\0") == EFI_SUCCESS);
    CHECK(control.methods->Paint(&control) == EFI_SUCCESS);
    FlushScreenBuffer();
    CHECK(sim::TextCellAt(2, 4).character == u'S');
    // Row 4 begins at 4 * 101, since each row has 100 cells and a separator. The control starts in
    // column 2 and shows its value 24 columns further on, so the text is read from index 430.
    CHECK(sim::TextScreen().substr(4 * 101 + 2 + 24, 4) == u"velk");

    CHECK(Activate(control, [] {
              CHECK(sim::TextScreenContains(u" System Name "));
              // The box opens with the stored text. Removing the k leaves "vel", and the typed
              // part brings it to 9 characters, within the maximum of 10.
              sim::Tap(u'\b');
              Enter(u"-board");
          }) == EFI_SUCCESS);
    CHECK(StoredText(SetupVariable, StringOffset, 10) == u"vel-board");

    // Shorter than the minimum: the error box, and the cache keeps what it had.
    CHECK(Activate(control, [] {
              // Nine backspaces empty the 9 characters of "vel-board", so that "ab" is the whole
              // entry and falls short of 3.
              for (int i = 0; i < 9; ++i)
                  sim::Tap(u'\b');
              Enter(u"ab");
              CHECK(sim::TextScreenContains(u"Invalid Input Range"));
              // The error box waits for a key of its own before the control returns its status.
              sim::Tap(u'\r');
          }) == EFI_ABORTED);
    CHECK(StoredText(SetupVariable, StringOffset, 10) == u"vel-board");

    // Esc changes nothing.
    CHECK(Activate(control, [] {
              sim::Type(u"xyz");
              // Leaving with Esc counts as success, unlike the entry out of range, so only the
              // cache shows that nothing was written.
              sim::Tap(SCAN_ESC);
          }) == EFI_SUCCESS);
    CHECK(StoredText(SetupVariable, StringOffset, 10) == u"vel-board");
    control.methods->Release(&control, true);
}

namespace {

// A maximum of 20 characters makes the stored value 40 bytes, the size that Encoded and
// StoredBytes work with.
CONTROL_OBJECT& PasswordControl(uint32_t variable, uint16_t offset = 0)
{
    const EFI_STRING_ID prompt = AddStringInAllLanguages(OwnPackageList(), u"Administrator Password");
    return MakeControl(ifr::Builder{}.Password({.prompt = prompt, .offset = offset}, 3, 20), ControlType::Password,
                       variable);
}

// Builds the bytes expected in the password variable. The text is padded with nulls to 20
// characters first, because the encoding covers all 40 bytes and not just the letters, and it is
// upper-cased before it is encoded.
std::vector<uint8_t> Encoded(std::u16string text)
{
    text.resize(20);
    UpperCaseChars(text.data(), text.size());
    EncodePasswordDefault(text.data(), 40);
    std::vector<uint8_t> bytes(40);
    std::memcpy(bytes.data(), text.data(), 40);
    return bytes;
}

// Returns the raw bytes, since an encoded password cannot be cut at the first null as StoredText
// does.
std::vector<uint8_t> StoredBytes(uint32_t variable, uint16_t offset)
{
    std::vector<uint8_t> bytes(40);
    GetControlValue(variable, offset, 40, bytes.data());
    return bytes;
}

} // namespace

TEST_CASE("a new password is confirmed and stored encoded, changing it asks for the current one")
{
    StartControls();
    CONTROL_OBJECT& control = PasswordControl(PasswordVariable);
    // No password is stored yet, so the dialog goes straight to the new one. Once one is stored,
    // the runs below are asked for the current password first.
    Activate(control, [] {
        CHECK(sim::TextScreenContains(u" Create New Password "));
        Enter(u"secret");
        CHECK(sim::TextScreenContains(u" Confirm New Password "));
        // The same letters in another case: the engine's passwords are upper-cased.
        Enter(u"SeCrEt");
    });
    CHECK(StoredBytes(PasswordVariable, 0) == Encoded(u"secret"));
    // The lowest bit of the state is set once this password exists.
    CHECK((GetPasswordState() & 1) == 1);

    // A wrong current password ends the dialog.
    Activate(control, [] {
        CHECK(sim::TextScreenContains(u" Enter Current Password "));
        Enter(u"guess");
        CHECK(sim::TextScreenContains(u"Invalid Password"));
        sim::Tap(u'\r');
    });
    CHECK(StoredBytes(PasswordVariable, 0) == Encoded(u"secret"));

    // A confirmation that differs stores nothing.
    Activate(control, [] {
        Enter(u"secret");
        Enter(u"another");
        // One letter more than the new password is enough to fail the confirmation.
        Enter(u"anothers");
        CHECK(sim::TextScreenContains(u"Invalid Password"));
        sim::Tap(u'\r');
    });
    CHECK(StoredBytes(PasswordVariable, 0) == Encoded(u"secret"));

    // An empty new password asks whether to clear the old one; No asks again, Yes clears it.
    Activate(control, [] {
        Enter(u"secret");
        sim::Tap(u'\r');
        CHECK(sim::TextScreenContains(u"Clear Old Password. Continue?"));
        // Yes has the focus when the question opens, so Right moves to No, and Enter there leads
        // back to the new password.
        sim::Tap(SCAN_RIGHT);
        sim::Tap(u'\r');
        CHECK(sim::TextScreenContains(u" Create New Password "));
        // The empty password is entered again, and the next Enter takes Yes without moving.
        sim::Tap(u'\r');
        sim::Tap(u'\r');
    });
    // Clearing leaves 40 zero bytes, not the encoded form of an empty text.
    CHECK(StoredBytes(PasswordVariable, 0) == std::vector<uint8_t>(40, 0));
    control.methods->Release(&control, true);
}

TEST_CASE("outside the engine's password variable the letter case of a password counts")
{
    StartControls();
    CONTROL_OBJECT& control = PasswordControl(SetupVariable, StringOffset);
    Activate(control, [] {
        // These two differ only in case. The engine's own variable accepted such a pair in the
        // test above, but here they do not match.
        Enter(u"secret");
        Enter(u"SECRET");
        CHECK(sim::TextScreenContains(u"Invalid Password"));
        sim::Tap(u'\r');
    });
    CHECK(StoredText(SetupVariable, StringOffset, 20).empty());
    Activate(control, [] {
        Enter(u"Secret");
        Enter(u"Secret");
    });
    // The text reads back just as it was typed, with its capital letter kept.
    CHECK(StoredText(SetupVariable, StringOffset, 20) == u"Secret");
    // Too short for the question's minimum of 3.
    Activate(control, [] {
        // A password is stored by now, so this first entry answers the question for the current
        // one and "ab" is the new one.
        Enter(u"Secret");
        Enter(u"ab");
        CHECK(sim::TextScreenContains(u"Invalid Input Range"));
        sim::Tap(u'\r');
    });
    CHECK(StoredText(SetupVariable, StringOffset, 20) == u"Secret");
    control.methods->Release(&control, true);
}

TEST_CASE("no copy of a typed password is left in memory, freed or not")
{
    StartControls();
    CONTROL_OBJECT& control = PasswordControl(PasswordVariable);
    // Has to come before the typing, so that blocks the dialogs free on the way are kept for the
    // search as well.
    sim::RememberFreedPool();
    Activate(control, [] {
        Enter(u"hunter2x");
        Enter(u"hunter2x");
    });
    // Shows that the password really went in. Otherwise the search below would also succeed if
    // nothing had been typed.
    CHECK((GetPasswordState() & 1) == 1);
    // The password is upper-cased before it is encoded, so a copy could exist in either spelling.
    for (const std::u16string_view text : {u"hunter2x", u"HUNTER2X"}) {
        CAPTURE(std::string(text.begin(), text.end()));
        // The search compares raw bytes: 8 characters of UTF-16 make a pattern of 16 bytes.
        CHECK_FALSE(sim::PoolContains({reinterpret_cast<const uint8_t*>(text.data()), text.size() * 2}));
    }
    control.methods->Release(&control, true);
}
