// A save that a form's no-submit check refuses: every way to save keeps setup open with the changes, writes
// nothing, and the form's reason is told.
#include "engine/post/post_manager.h"
#include "engine/post/post_state.h"
#include "engine/variables/variable_cache.h"
#include "frontend/confirm_actions.h"
#include "frontend/dialogs/change_log.h"
#include "tests/firmware/nvram.h"
#include "tests/host/dialogs/dialog_fixture.h"
#include "tests/host/forms/forms_fixture.h"
#include "tests/host/support/test.h"
#include "toolkit/application.h"

#include <functional>
#include <string>
#include <vector>

using namespace forms_test;

namespace {

std::vector<std::u16string> Reasons;
int FrontEndSaves = 0;

// Choice A set to 1 makes the form refuse the save.
struct RefusingForm : DialogFixture {
    Fixture form{StandardForms(ifr::Builder{}
                                   .CheckBox({.prompt = 3, .id = 0x60, .varStore = 1, .offset = 8})
                                   .NoSubmitIf(Hello)
                                   .EqIdVal(ChoiceA, 1)
                                   .End()
                                   .End())};

    RefusingForm()
    {
        Reasons.clear();
        FrontEndSaves = 0;
        PostManager.ShowPostMessageBox = [](const char16_t*, const char16_t* message, uint32_t, uint8_t*) {
            Reasons.emplace_back(message);
            return EFI_SUCCESS;
        };
        ExitPages.saveStartPageOrder = [] {
            ++FrontEndSaves;
            return EFI_SUCCESS;
        };
        ExitPages.saveFavorites = [] {
            ++FrontEndSaves;
            return EFI_SUCCESS;
        };
        const uint8_t one = 1;
        REQUIRE(SetControlValue(form.Control(ChoiceA)->variableId, 0, 1, &one) == EFI_SUCCESS);
        sim::VariableWrites().clear();
        form.driver.routed.clear();
        ResetRequired = false;
        ValuesSaved = false;
    }

    ~RefusingForm() { ExitPages = {}; }

    uint8_t Choice() const
    {
        const Bytes value = CopyCachedVariable(form.Control(ChoiceA)->variableId);
        return value.empty() ? 0xFF : value[0];
    }
};

} // namespace

TEST_CASE("a refused save keeps setup open with the change, writes nothing and tells the form's reason")
{
    RefusingForm session;
    const std::pair<const char*, std::function<void()>> saves[] = {
        {"Save & Exit", [] { RunConfirmCode(ConfirmSaveAndExitCode, true); }},
        {"Save & reset", [] { RunConfirmCode(ConfirmSaveAndResetCode, true); }},
        {"Save Setup Values", [] { RunConfirmCode(ConfirmSaveValuesCode, true); }},
        {"Ok of the change log",
         [] {
             PendingChangeLog = WideString::Copy(u"[now]").Release();
             PendingChangeLogSize = 6;
             BuildChangeLogPopup();
             Press(ChangeLogPopupRoot, 40968);
         }},
    };
    for (const auto& entry : saves) {
        const char* way = entry.first;
        INFO(way);
        const size_t reasons = Reasons.size();
        const int returns = session.returns;
        entry.second();
        CHECK(Reasons.size() == reasons + 1);
        CHECK(Reasons.back() == u"Hello");
        CHECK(session.returns == returns + 1);
        CHECK_FALSE(CApplication::GetInstance()->quit);
        CHECK_FALSE(ResetRequired);
        CHECK_FALSE(ValuesSaved);
        CHECK(FrontEndSaves == 0);
        CHECK(sim::VariableWrites().empty());
        CHECK(session.form.driver.routed.empty());
        CHECK(sim::FindVariable(u"BiosEventLog", BiosEventLogGuid) == nullptr);
        CHECK(session.Choice() == 1);
    }
    // The pending log stays for the save that will be allowed.
    CHECK(PendingChangeLog != nullptr);
}
