#include "common/device_path.h"
#include "common/services.h"
#include "engine/control_action.h"
#include "engine/forms/form_set_parser.h"
#include "engine/forms/ifr_fields.h"
#include "engine/security/drive_passwords.h"
#include "engine/security/passwords.h"
#include "engine/variables/variable_cache.h"
#include "frontend/confirm_actions.h"
#include "frontend/dialogs/message_box.h"
#include "frontend/dialogs/password_dialog.h"
#include "frontend/widget_events.h"
#include "generated/string_ids.h"
#include "protocols/hdd_password.h"
#include "tests/firmware/memory.h"
#include "tests/host/dialogs/dialog_fixture.h"
#include "tests/host/forms/forms_fixture.h"
#include "tests/host/support/passwords.h"
#include "tests/host/support/test.h"
#include "toolkit/deferred_call.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr EFI_GUID PasswordFormSet = "6C1F0B1A-7A43-4D7E-9B8C-55E1D2A3B4C5"_guid;
constexpr EFI_QUESTION_ID Plain = 0x30;  // a driver's own password, kept as typed: 2 to 8 characters at 0
constexpr EFI_QUESTION_ID Engine = 0x31; // stands for the engine's administrator password: up to 20 at 40
constexpr uint16_t EngineOffset = 40;
constexpr EFI_QUESTION_ID DriveUser = 0x32; // stands for a drive's user password: up to 32 at 18

// A form set with two password questions. The second is taken over by the engine's password variable, the way the
// board's administrator password is, so that it is stored encoded.
struct Dialog : DialogFixture {
    sim::FormDriver driver;
    SETUP_CONTROL_RECORD engine{};
    PAGE_ITEM plainItem{};
    PAGE_ITEM engineItem{};

    Dialog()
    {
        ifr::Builder forms;
        forms.FormSet(PasswordFormSet, forms_test::FormSetTitle).VarStore(1, 96, "PasswordStore").Form(1, 2);
        forms.Password({.prompt = 3, .id = Plain, .varStore = 1, .offset = 0}, 2, 8).End();
        forms.Password({.prompt = 3, .id = Engine, .varStore = 1, .offset = EngineOffset}, 0, 20).End();
        forms.Password({.prompt = 3, .id = DriveUser, .varStore = 1, .offset = 18}, 0, 32).End();
        forms.End().End();
        driver.buffer.assign(96, 0);
        driver.Publish(
            ifr::PackageList(PasswordFormSet, {forms.Package(), ifr::StringPackage("en-US", forms_test::Texts)}));
        REQUIRE(BuildSetupModel() == EFI_SUCCESS);
        LoadVariableCache();
        engine = Control(Engine);
        engine.variableId = PasswordVariable;
        const std::vector<uint8_t> none(81, 0);
        REQUIRE(StoreControlValue(PasswordVariable, 0, 81, none.data()) == EFI_SUCCESS);
        StartExitActions();
        plainItem = ItemOf(Control(Plain));
        engineItem = ItemOf(engine);
    }

    static PAGE_ITEM ItemOf(SETUP_CONTROL_RECORD& control)
    {
        PAGE_ITEM item{};
        item.origin = ItemOrigin::EngineControl;
        item.classCode = ItemClass::ControlPrompt;
        item.payload = &control;
        return item;
    }

    SETUP_CONTROL_RECORD& Control(EFI_QUESTION_ID question) const
    {
        for (const SETUP_PAGE_RECORD* page : SetupData.pages) {
            if (page->handle != driver.hii)
                continue;
            for (uint32_t i = 0; i < page->controlCount; ++i) {
                auto& control = SetupData.ControlAt(page->controlOffsets[i]);
                if (control.questionId == question && control.questionOp)
                    return control;
            }
        }
        FAIL("no such question");
        return SetupData.ControlAt(0);
    }
};

PAGE_ITEM* FieldItem(uint32_t ownId)
{
    PAGE_NODE* node = FindNodeByOwnId(PasswordPage, ownId);
    REQUIRE(node);
    return node->item;
}

// Types into a field as its widget does: each character is offered to the event handler first.
void Type(uint32_t ownId, std::u16string_view text)
{
    for (char16_t character : text) {
        uint32_t event = static_cast<uint32_t>(CONTROL_ACTION::Letter);
        HandleWidgetEvent(reinterpret_cast<uint64_t>(FieldItem(ownId)), &event, &character);
    }
}

void Erase(uint32_t ownId)
{
    char16_t character = 8;
    uint32_t event = static_cast<uint32_t>(CONTROL_ACTION::Backspace);
    HandleWidgetEvent(reinterpret_cast<uint64_t>(FieldItem(ownId)), &event, &character);
}

// A button of the message box, whose action runs once the button's own event is over.
void Answer(uint32_t ownId)
{
    Press(MessageBoxPage, ownId);
    CDeferredCallList::GetInstance()->RunPending();
}

bool RowShown(uint32_t ownId)
{
    PAGE_NODE* node = FindNodeByOwnId(PasswordPage, ownId);
    return node && node->parent;
}

std::vector<uint8_t> Stored(uint32_t id, uint16_t offset, uint16_t width)
{
    std::vector<uint8_t> bytes(width);
    REQUIRE(GetControlValue(id, offset, width, bytes.data()) == EFI_SUCCESS);
    return bytes;
}

ByteSpan BytesOfText(std::u16string_view text)
{
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size() * sizeof(char16_t)};
}

} // namespace

TEST_CASE("a new engine password is stored encoded, asked for next time, and cleared through its question")
{
    Dialog dialog;
    sim::RememberFreedPool();

    OpenPasswordDialog(&dialog.engineItem);
    REQUIRE(PasswordPage);
    CHECK(dialog.shown.back() == PasswordPage);
    CHECK(CurrentPasswordRequired == 0);
    CHECK_FALSE(RowShown(CurrentPasswordRowId));
    Type(NewPasswordFieldId, u"Secret7");
    Type(ConfirmPasswordFieldId, u"Secret7");
    CHECK(PasswordFieldText(NewPasswordFieldId) == u"Secret7");
    Press(PasswordPage, PasswordOkId);
    CHECK(PasswordResult == PasswordStored);
    CHECK(Stored(PasswordVariable, EngineOffset, 40) == fixture::EncodedPassword(u"SECRET7"));
    CHECK(PasswordFieldText(NewPasswordFieldId).empty());
    CHECK(dialog.returns == 1);

    // Set now: the current password is asked for, and a wrong one is offered a retry.
    OpenPasswordDialog(&dialog.engineItem);
    CHECK(CurrentPasswordRequired == 1);
    CHECK(RowShown(CurrentPasswordRowId));
    Type(CurrentPasswordFieldId, u"wrong");
    Press(PasswordPage, PasswordOkId);
    CHECK(PasswordResult == PasswordWrongCurrent);
    CHECK(dialog.shown.back() == MessageBoxPage);
    CHECK(TextOf(MessageBoxPage, MessageBoxTitleId) == Str::ErrorTitle);
    CHECK(TextOf(MessageBoxPage, MessageBoxTextId) == Str::InvalidCurrentPasswordRetry);
    Answer(MessageBoxOkId);
    CHECK(dialog.shown.back() == PasswordPage);
    CHECK(RowShown(CurrentPasswordRowId));

    // The right one, in any case, with both new fields empty: the password may be cleared.
    Type(CurrentPasswordFieldId, u"secret7");
    Press(PasswordPage, PasswordOkId);
    CHECK(PasswordResult == PasswordClearOffered);
    CHECK(TextOf(MessageBoxPage, MessageBoxTextId) == Str::ClearOldPasswordQuestion);
    Answer(MessageBoxOkId);
    CHECK(Stored(PasswordVariable, EngineOffset, 40) == std::vector<uint8_t>(40, 0));

    // Nothing that was typed is left anywhere in the pool, freed blocks included.
    for (std::u16string_view text : {u"Secret7", u"SECRET7", u"secret7", u"wrong", u"WRONG"})
        CHECK_FALSE(sim::PoolContains(BytesOfText(text)));
}

TEST_CASE("a change that breaks a rule is refused with Invalid Password and stores nothing")
{
    struct Case {
        const char* name;
        std::u16string current, created, confirmed;
    };
    const Case cases[] = {
        {"too short", u"", u"a", u"a"},
        {"the two entries differ", u"", u"abcd", u"abce"},
        {"empty, below the minimum", u"", u"", u""},
    };
    Dialog dialog;
    for (const Case& each : cases) {
        CAPTURE(each.name);
        OpenPasswordDialog(&dialog.plainItem);
        REQUIRE(PasswordPage);
        Type(CurrentPasswordFieldId, each.current);
        Type(NewPasswordFieldId, each.created);
        Type(ConfirmPasswordFieldId, each.confirmed);
        Press(PasswordPage, PasswordOkId);
        CHECK(PasswordResult == PasswordInvalid);
        CHECK(TextOf(MessageBoxPage, MessageBoxTextId) == Str::InvalidPassword);
        CHECK(Stored(dialog.Control(Plain).variableId, 0, 16) == std::vector<uint8_t>(16, 0));
    }
}

TEST_CASE("a driver's password is kept as typed, and a set one must be given to change it")
{
    Dialog dialog;
    OpenPasswordDialog(&dialog.plainItem);
    // Eight characters at most; backspace on an empty field leaves it empty; keys that are no text are refused.
    Type(NewPasswordFieldId, u"abcdefghij");
    CHECK(PasswordFieldText(NewPasswordFieldId) == u"abcdefgh");
    Erase(ConfirmPasswordFieldId);
    CHECK(PasswordFieldText(ConfirmPasswordFieldId).empty());
    Type(ConfirmPasswordFieldId, u"abcdefgx");
    Erase(ConfirmPasswordFieldId);
    Type(ConfirmPasswordFieldId, u"h");
    char16_t tab = u'\t';
    uint32_t event = static_cast<uint32_t>(CONTROL_ACTION::Letter);
    HandleWidgetEvent(reinterpret_cast<uint64_t>(FieldItem(NewPasswordFieldId)), &event, &tab);
    CHECK(tab == 0x2000);
    Press(PasswordPage, PasswordOkId);
    REQUIRE(PasswordResult == PasswordStored);
    const std::u16string typed = u"abcdefgh";
    std::vector<uint8_t> expected(16, 0);
    std::memcpy(expected.data(), typed.data(), 16);
    const uint32_t variable = dialog.Control(Plain).variableId;
    CHECK(Stored(variable, 0, 16) == expected);

    OpenPasswordDialog(&dialog.plainItem);
    CHECK(CurrentPasswordRequired == 1);
    Type(NewPasswordFieldId, u"xyz");
    Type(ConfirmPasswordFieldId, u"xyz");
    Press(PasswordPage, PasswordOkId);
    CHECK(PasswordResult == PasswordInvalid);
    CHECK(Stored(variable, 0, 16) == expected);

    // Cancel leaves everything as it was, and takes the typed texts with it.
    OpenPasswordDialog(&dialog.plainItem);
    Type(CurrentPasswordFieldId, u"abcdefgh");
    Press(PasswordPage, PasswordCancelId);
    CHECK(PasswordFieldText(CurrentPasswordFieldId).empty());
    CHECK(Stored(variable, 0, 16) == expected);
}

namespace {

// An unlocked drive with the user password "ABC", which takes a new password only when told to.
struct DialogDrive {
    HDD_PASSWORD_PROTOCOL protocol{};
    bool refuses = false;
    std::vector<std::pair<uint32_t, std::string>> sent; // 0 unlock, 10 set, 20 disable

    static DialogDrive* Of(HDD_PASSWORD_PROTOCOL* protocol) { return reinterpret_cast<DialogDrive*>(protocol); }
    void Note(uint32_t what, const uint8_t* password)
    {
        sent.emplace_back(what, std::string(reinterpret_cast<const char*>(password)));
    }

    DialogDrive()
    {
        protocol.GetSecurityStatus = [](HDD_PASSWORD_PROTOCOL*, uint16_t* status) {
            *status = HDD_PASSWORD_PROTOCOL::SecuritySupported | HDD_PASSWORD_PROTOCOL::SecurityEnabled;
            return EFI_SUCCESS;
        };
        protocol.GetPasswordFlags = [](HDD_PASSWORD_PROTOCOL*, uint32_t* flags) {
            *flags = HDD_PASSWORD_PROTOCOL::PasswordChangeAllowed;
            return EFI_SUCCESS;
        };
        protocol.Unlock = [](HDD_PASSWORD_PROTOCOL* self, uint32_t kind, const uint8_t* password) {
            Of(self)->Note(kind, password);
            return std::string_view(reinterpret_cast<const char*>(password)) == "ABC" ? EFI_SUCCESS : EFI_DEVICE_ERROR;
        };
        protocol.SetPassword = [](HDD_PASSWORD_PROTOCOL* self, uint32_t kind, const uint8_t* password, size_t) {
            Of(self)->Note(10 + kind, password);
            return Of(self)->refuses ? EFI_ACCESS_DENIED : EFI_SUCCESS;
        };
        protocol.DisablePassword = [](HDD_PASSWORD_PROTOCOL* self, uint32_t kind, const uint8_t* password) {
            Of(self)->Note(20 + kind, password);
            return Of(self)->refuses ? EFI_ACCESS_DENIED : EFI_SUCCESS;
        };
        protocol.busKind = HDD_PASSWORD_PROTOCOL::BusNamedOnly;
        std::memcpy(protocol.modelNumber, "DISK", 4);
        struct [[gnu::packed]] Path {
            PCI_DEVICE_PATH pci;
            EFI_DEVICE_PATH_PROTOCOL end;
        };
        static Path path{{NodeHeader<PCI_DEVICE_PATH>(), 0, 0x11}, EndOfDevicePath};
        EFI_HANDLE handle = nullptr;
        REQUIRE(InstallProtocol(handle, EFI_DEVICE_PATH_PROTOCOL::Guid, &path) == EFI_SUCCESS);
        REQUIRE(InstallProtocol(handle, HDD_PASSWORD_PROTOCOL::Guid, &protocol) == EFI_SUCCESS);
    }
};
static_assert(offsetof(DialogDrive, protocol) == 0);

} // namespace

TEST_CASE("a drive's password is checked by unlocking it, and a change it refuses is reported and stored nowhere")
{
    Dialog dialog;
    DialogDrive drive;
    SETUP_CONTROL_RECORD control = dialog.Control(DriveUser);
    control.variableId = DriveSecurityVariable;
    PAGE_ITEM item = Dialog::ItemOf(control);
    HDD_SECURITY_STATUS security{};
    security.driveCount = 1;
    security.enabled = 1;
    REQUIRE(StoreControlValue(DriveSecurityVariable, 0, sizeof(security), &security) == EFI_SUCCESS);

    struct Case {
        std::string name;
        bool refuses;
        std::u16string created;
        uint64_t result;
        std::pair<uint32_t, std::string> sent;
    };
    const Case cases[] = {
        {"the drive refuses the new password", true, u"new1", PasswordInvalid, {10, "NEW1"}},
        {"the drive takes it, upper-cased", false, u"new1", PasswordStored, {10, "NEW1"}},
        {"empty fields clear it, without the question", false, u"", PasswordStored, {20, "ABC"}},
    };
    for (const Case& each : cases) {
        CAPTURE(each.name);
        drive.refuses = each.refuses;
        drive.sent.clear();
        OpenPasswordDialog(&item);
        REQUIRE(PasswordPage);
        CHECK(CurrentPasswordRequired == 1);
        Type(CurrentPasswordFieldId, u"abc");
        Type(NewPasswordFieldId, each.created);
        Type(ConfirmPasswordFieldId, each.created);
        Press(PasswordPage, PasswordOkId);
        CHECK(PasswordResult == each.result);
        REQUIRE(drive.sent.size() == 2);
        CHECK(drive.sent[0] == std::pair<uint32_t, std::string>{0, "ABC"});
        CHECK(drive.sent[1] == each.sent);
        // The drive keeps its passwords: none goes into the variable of its page, where the question points.
        CHECK(Stored(DriveSecurityVariable, 18, 64) == std::vector<uint8_t>(64, 0));
    }

    // A wrong current password unlocks nothing and changes nothing.
    drive.sent.clear();
    OpenPasswordDialog(&item);
    Type(CurrentPasswordFieldId, u"abd");
    Type(NewPasswordFieldId, u"new2");
    Type(ConfirmPasswordFieldId, u"new2");
    Press(PasswordPage, PasswordOkId);
    CHECK(PasswordResult == PasswordWrongCurrent);
    CHECK(drive.sent.size() == 1);
}
