/*
 * Checks how the engine evaluates the conditions wrapped around questions and pages, and what it
 * shows when one of them forbids something. Forms are assembled as opcodes, loaded through the
 * fixture, and judged by EvaluateControlCondition, CheckInconsistentIf, SaveAllVariables or
 * GetConditionTestValue. Conditions read question values from the variable cache, so a case
 * changes a result by setting a value there. Message boxes are caught by recorders put into
 * PostManager, which have to be in place before the call that may show one.
 */
#include "tests/host/forms/forms_fixture.h"

#include "engine/forms/conditions.h"
#include "engine/forms/variable_commit.h"
#include "engine/post/post_manager.h"
#include "engine/text/languages.h"
#include "engine/variables/variable_cache.h"
#include "tests/firmware/nvram.h"
#include "tests/firmware/text_console.h"

#include <cstring>

using namespace forms_test;
using ifr::Builder;

namespace {

// Question `id` inside the conditions: each pair (opcode, holds) opens one around the next.
Builder Nested(EFI_QUESTION_ID id, std::initializer_list<std::pair<uint8_t, bool>> conditions)
{
    // The first pair becomes the outermost condition and the last one the innermost. Each opens a
    // scope that holds a constant expression, and the loop after the question closes as many
    // scopes as were opened.
    Builder forms;
    for (const auto& [opcode, holds] : conditions)
        forms.Op(opcode, {}, true).Op(holds ? EFI_IFR_TRUE_OP : EFI_IFR_FALSE_OP);
    forms.CheckBox({.prompt = 3, .id = id, .varStore = 1, .offset = 8}).End();
    for (size_t i = 0; i < conditions.size(); ++i)
        forms.End();
    return forms;
}

// For a timed box `type` holds the number of seconds instead of a message box type.
struct Box {
    std::u16string title, message;
    uint32_t type;
};
std::vector<Box> MessageBoxes;

EFI_STATUS RecordInfoBox(const char16_t* title, const char16_t* message, uint64_t seconds, void**)
{
    MessageBoxes.push_back({title, message, static_cast<uint32_t>(seconds)});
    // The first box succeeds and later ones fail, counted by the list's size. One test can so see
    // the box shown and then the fallback to console text.
    return MessageBoxes.size() == 1 ? EFI_SUCCESS : EFI_UNSUPPORTED;
}

EFI_STATUS RecordMessageBox(const char16_t* title, const char16_t* message, uint32_t type, uint8_t*)
{
    MessageBoxes.push_back({title, message, type});
    return EFI_SUCCESS;
}

} // namespace

TEST_CASE("the conditions around a question combine from the innermost outward")
{
    struct Case {
        EFI_QUESTION_ID id;
        std::initializer_list<std::pair<uint8_t, bool>> conditions;
        uint8_t expected;
    };
    // Suppression wins over graying out whichever of the two is the outer one, as 0x41 and 0x42
    // show. A condition that does not hold adds nothing, so 0x40 stays grayed out.
    const Case cases[] = {
        {0x40, {{EFI_IFR_SUPPRESS_IF_OP, false}, {EFI_IFR_GRAY_OUT_IF_OP, true}}, ControlGrayedOut},
        {0x41, {{EFI_IFR_SUPPRESS_IF_OP, true}, {EFI_IFR_GRAY_OUT_IF_OP, true}}, ControlSuppressed},
        {0x42, {{EFI_IFR_GRAY_OUT_IF_OP, true}, {EFI_IFR_SUPPRESS_IF_OP, true}}, ControlSuppressed},
        {0x43, {{EFI_IFR_GRAY_OUT_IF_OP, false}, {EFI_IFR_DISABLE_IF_OP, false}}, ControlActive},
        {0x44, {{EFI_IFR_GRAY_OUT_IF_OP, true}}, ControlGrayedOut},
    };
    Builder forms;
    for (const auto& each : cases)
        forms.Append(Nested(each.id, each.conditions));
    // A sibling's condition closes before the question and leaves it alone.
    forms.SuppressIf().Op(EFI_IFR_TRUE_OP).Text(3).End().CheckBox({.prompt = 3, .id = 0x45, .varStore = 1}).End();
    // A question under a subtitle is inside the subtitle's scope.
    forms.GrayOutIf().Op(EFI_IFR_TRUE_OP).Op(EFI_IFR_SUBTITLE_OP, ifr::Body{}.U16(3).U16(0).U8(0), true);
    // The three scopes closed here are the check box, the subtitle and the condition, in that
    // order.
    forms.CheckBox({.prompt = 3, .id = 0x46, .varStore = 1}).End().End().End();
    Fixture fixture{StandardForms(forms)};
    for (const auto& each : cases) {
        CAPTURE(each.id);
        REQUIRE(fixture.Control(each.id));
        CHECK(EvaluateControlCondition(*fixture.Control(each.id)) == each.expected);
    }
    CHECK(EvaluateControlCondition(*fixture.Control(0x45)) == ControlActive);
    CHECK(EvaluateControlCondition(*fixture.Control(0x46)) == ControlGrayedOut);
}

TEST_CASE("a condition on a question's value follows the value, and the access rule replaces the result")
{
    Builder forms;
    // Operands come before their operator, so this reads (ChoiceA + 1 == 3) and not (NumberB ==
    // 0). With 2 and 1 both sides hold and the question is suppressed; with ChoiceA at 1 the sum
    // is 2 and it is active.
    forms.SuppressIf().QuestionRef(ChoiceA).Uint8(1).Op(EFI_IFR_ADD_OP).Uint8(3).Op(EFI_IFR_EQUAL_OP);
    forms.QuestionRef(NumberB).Uint8(0).Op(EFI_IFR_EQUAL_OP).Op(EFI_IFR_NOT_OP).Op(EFI_IFR_AND_OP);
    forms.CheckBox({.prompt = 3, .id = 0x50, .varStore = 1, .offset = 8}).End().End();
    Fixture fixture{StandardForms(forms)};
    auto& control = *fixture.Control(0x50);
    const auto set = [&](EFI_QUESTION_ID question, uint16_t value) {
        const auto& holder = *fixture.Control(question);
        // ChoiceA is one byte at offset 0 and NumberB two bytes at offset 2. Passing the address
        // of a 16-bit value works for both, as its low byte comes first.
        SetControlValue(holder.variableId, question == ChoiceA ? 0 : 2, question == ChoiceA ? 1 : 2, &value);
    };
    set(ChoiceA, 2);
    set(NumberB, 1);
    CHECK(EvaluateControlCondition(control) == ControlSuppressed);
    set(ChoiceA, 1);
    CHECK(EvaluateControlCondition(control) == ControlActive);

    set(ChoiceA, 2);
    // ChoiceA is back at 2, so the expression alone would suppress the question. Level 1 is
    // suppressed too, but level 2 comes out active, which shows that the access rule replaces the
    // result and is not combined with it.
    control.flags |= ControlHiddenForUser;
    AccessLevel = 1;
    CHECK(EvaluateControlCondition(control) == ControlSuppressed);
    AccessLevel = 2;
    CHECK(EvaluateControlCondition(control) == ControlActive);
    // Clears the old access bits first; a plain OR would leave the hidden setting in force.
    control.flags = (control.flags & ~ControlAccessMask) | 0x02;
    AccessLevel = 1;
    CHECK(EvaluateControlCondition(control) == ControlActive);
}

TEST_CASE("a holding no-submit check refuses the save: a message, no write, no signal")
{
    Builder forms;
    forms.CheckBox({.prompt = 3, .id = 0x60, .varStore = 1, .offset = 8})
        .NoSubmitIf(11)
        .EqIdVal(ChoiceA, 1)
        .End()
        .End();
    Fixture fixture{StandardForms(forms)};
    // Without this recorder the refusal could not be seen. String 11, named by the check, is the
    // "Hello" expected below.
    PostManager.ShowPostMessageBox = RecordMessageBox;
    const uint8_t one = 1;
    SetControlValue(fixture.Control(ChoiceA)->variableId, 0, 1, &one);
    sim::VariableWrites().clear();
    fixture.driver.routed.clear();
    CHECK(SaveAllVariables() == EFI_ACCESS_DENIED);
    REQUIRE(MessageBoxes.size() == 1);
    CHECK(MessageBoxes[0].title == u"Submit error");
    CHECK(MessageBoxes[0].message == u"Hello");
    CHECK(MessageBoxes[0].type == 1);
    // Both ways out are checked, the variable services and the driver's own storage, since the
    // refusal has to come before the first write.
    CHECK(sim::VariableWrites().empty());
    CHECK(fixture.driver.routed.empty());

    const uint8_t zero = 0;
    SetControlValue(fixture.Control(ChoiceA)->variableId, 0, 1, &zero);
    CHECK(SaveAllVariables() == EFI_SUCCESS);
    // Still the one box from the refused save: a save that passes shows none.
    CHECK(MessageBoxes.size() == 1);
}

TEST_CASE("a holding inconsistency shows its message through the POST manager, and without one the page passes")
{
    Builder forms;
    forms.CheckBox({.prompt = 3, .id = 0x60, .varStore = 1, .offset = 8})
        .InconsistentIf(11)
        .EqIdVal(ChoiceA, 1)
        .End()
        .End();
    Fixture fixture{StandardForms(forms)};
    PostManager.ShowPostMessageBox = RecordMessageBox;
    const SETUP_PAGE_RECORD& page = *SetupData.pages[fixture.page];
    CHECK_FALSE(CheckInconsistentIf(page));
    const uint8_t one = 1;
    SetControlValue(fixture.Control(ChoiceA)->variableId, 0, 1, &one);
    CHECK(CheckInconsistentIf(page));
    REQUIRE(MessageBoxes.size() == 1);
    CHECK(MessageBoxes[0].title == u"Inconsistency error");
    CHECK(MessageBoxes[0].message == u"Hello");

    // ChoiceA is still 1, so the condition still holds. With the protocols gone there is nothing
    // to show the message through, and the check lets the page pass instead of stopping the user
    // without a reason.
    UninstallEngineProtocols();
    CHECK_FALSE(CheckInconsistentIf(page));
    CHECK(MessageBoxes.size() == 1);
}

TEST_CASE("an unrecoverable error is a timed box, and console text when the box cannot be shown")
{
    REQUIRE(sim::StartDriver() == EFI_SUCCESS);
    PostManager.ShowTimedInfoBox = RecordInfoBox;
    // Recorded as the first box and therefore reported as shown; the 20 checked below is its time
    // in seconds.
    CHECK(ShowUnrecoverableError(u"Reached Uxe Maximum supported variables") == EFI_SUCCESS);
    REQUIRE(MessageBoxes.size() == 1);
    CHECK(MessageBoxes[0].title == u" Unrecoverable Error");
    CHECK(MessageBoxes[0].message == u"Reached Uxe Maximum supported variables");
    CHECK(MessageBoxes[0].type == 20);

    ShowUnrecoverableError(u"Reached Uxe Maximum supported Controls");
    // The box is tried first, hence the second entry, and the text reaches the console after that
    // attempt fails.
    CHECK(MessageBoxes.size() == 2);
    CHECK(sim::TextScreenContains(u" Unrecoverable Error: Reached Uxe Maximum supported Controls"));

    // The title follows the current language, while the message is printed as the caller passed
    // it.
    std::strcpy(CurrentLanguageCode, "fr-FR");
    ShowUnrecoverableError(u"x");
    CHECK(MessageBoxes.back().title == u" Erreur irrécupérable");
    CHECK(sim::TextScreenContains(u" Erreur irrécupérable: x"));
}

TEST_CASE("a control whose condition tests a listed variable stands for the entry it tests")
{
    REQUIRE(sim::StartDriver() == EFI_SUCCESS);
    REQUIRE(!SetupData.specialControls.empty());
    // Taken from the driver's own list once it has started, so that the store built below carries
    // a GUID the engine treats as listed.
    const EFI_GUID listed = SetupData.specialControls[0]->guid;
    Builder forms;
    forms.VarStore(2, 4, "ListedStore", listed);
    forms.OneOf({.prompt = 3, .id = 0xE0, .varStore = 2, .offset = 0}).Option(14, 0, 0, 0).End();
    forms.SuppressIf().Op(EFI_IFR_NOT_OP).EqIdVal(0xE0, 3);
    forms.CheckBox({.prompt = 3, .id = 0xE1, .varStore = 1, .offset = 8}).End().End();
    // The outer condition tests an unlisted variable, the inner one the listed variable.
    forms.SuppressIf().EqIdVal(ChoiceA, 1).SuppressIf().EqIdVal(0xE0, 4);
    forms.CheckBox({.prompt = 3, .id = 0xE2, .varStore = 1, .offset = 9}).End().End().End();
    Fixture fixture{StandardForms(forms)};

    SPECIAL_CONTROL_RECORD* special = nullptr;
    // The result is the number the condition compares with, 3, and not whether it holds; the NOT
    // around the comparison makes no difference.
    CHECK(GetConditionTestValue(*fixture.Control(0xE1), &special) == 3);
    CHECK(special == SetupData.specialControls[0]);
    // Cleared so that the next check cannot pass on the pointer left by the one before.
    special = nullptr;
    CHECK(GetConditionTestValue(*fixture.Control(0xE2), &special) == 4);
    CHECK(special == SetupData.specialControls[0]);
    // Question ChoiceA has no condition on a listed variable, so a marker value comes back instead
    // of a tested number.
    CHECK(GetConditionTestValue(*fixture.Control(ChoiceA), &special) == NotSpecialControl);
}
