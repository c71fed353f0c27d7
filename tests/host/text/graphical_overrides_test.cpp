// Entering the graphical advanced mode hands the date, time and numeric questions to the front end: the engine's
// classes of them draw nothing more, follow only their storage, and take the few keys the front end passes on.
#include "board/platform/key_code_input.h"
#include "common/services.h"
#include "engine/forms/controls/control_classes.h"
#include "engine/forms/controls/date_time_controls.h"
#include "engine/forms/controls/numeric_control.h"
#include "engine/hooks.h"
#include "engine/text/strings.h"
#include "engine/text/text_screen.h"
#include "engine/variables/variable_cache.h"
#include "tests/firmware/machine.h"
#include "tests/host/support/ifr_builder.h"
#include "tests/host/support/test.h"

#include <list>

namespace {

constexpr uint16_t NumberOffset = 400;

std::list<ifr::Bytes> Ops;

CONTROL_OBJECT& MakeControl(const ifr::Builder& op, ControlType type)
{
    SETUP_CONTROL_RECORD record{};
    record.handle = OwnPackageList();
    record.flags = ControlLoadable;
    record.type = type;
    record.questionOp = reinterpret_cast<EFI_IFR_OP_HEADER*>(Ops.emplace_back(op.Ops()).data());
    UI_OBJECT* object = nullptr;
    REQUIRE(FindControlClass(type)->methods->Construct(&object) == EFI_SUCCESS);
    REQUIRE(object->methods->LoadRecord(object, &record) == EFI_SUCCESS);
    ControlMethods(object).MoveTo(object, 2, 6);
    ControlMethods(object).Resize(object, 60, 1);
    ControlMethods(object).SetFocusState(object, true);
    return *static_cast<CONTROL_OBJECT*>(object);
}

EFI_STATUS Act(CONTROL_OBJECT& control, ACTION_RECORD action)
{
    ScopedActionObject actions;
    actions.Get()->current = action;
    return control.methods->ProcessAction(&control, actions.Get());
}

ACTION_RECORD Key(char16_t character)
{
    ACTION_RECORD action{};
    action.kind = ACTION_KEY;
    action.key.Key.UnicodeChar = character;
    return action;
}

ACTION_RECORD Click(uint32_t column, uint32_t row)
{
    ACTION_RECORD action{};
    action.kind = ACTION_POINTER;
    action.pointer = {row, column, 4}; // a click
    return action;
}

EFI_TIME Clock()
{
    EFI_TIME now{};
    RuntimeServices->GetTime(&now, nullptr);
    return now;
}

} // namespace

TEST_CASE("after the advanced mode's hook the date and numeric questions draw nothing and the time still does")
{
    REQUIRE(sim::StartDriver() == EFI_SUCCESS);
    board::InstallKeyCodeInput();
    const EFI_STRING_ID prompt = AddStringInAllLanguages(OwnPackageList(), u"Question");
    CONTROL_OBJECT& date = MakeControl(
        ifr::Builder{}.Question(EFI_IFR_DATE_OP, {.prompt = prompt, .id = 1}, ifr::Body{}.U8(0x10)), ControlType::Date);
    CONTROL_OBJECT& time = MakeControl(
        ifr::Builder{}.Question(EFI_IFR_TIME_OP, {.prompt = prompt, .id = 2}, ifr::Body{}.U8(0x10)), ControlType::Time);
    CONTROL_OBJECT& number =
        MakeControl(ifr::Builder{}.Numeric({.prompt = prompt, .id = 3, .offset = NumberOffset}, 0, 100, 1, 0),
                    ControlType::Numeric);
    CHECK(date.methods->Paint(&date) == EFI_SUCCESS);
    CHECK(number.methods->Paint(&number) == EFI_SUCCESS);
    CHECK(Act(number, Key(u'+')) != EFI_UNSUPPORTED);

    RunHook(HOOK_ADJUST_SETUP_ITEMS);
    RunHook(HOOK_ADJUST_SETUP_ITEMS); // a second entry changes nothing more
    InitTextScreenBuffer();
    const std::u16string_view before{TextScreen.drawn->Characters, TextScreenCells};
    const std::u16string blank(before);
    CHECK(date.methods->Paint(&date) == EFI_UNSUPPORTED);
    CHECK(number.methods->Paint(&number) == EFI_UNSUPPORTED);
    CHECK(std::u16string_view{TextScreen.drawn->Characters, TextScreenCells} == blank);
    CHECK(time.methods->Paint(&time) == EFI_SUCCESS);

    // The numeric question takes no key and, without a refresh interval, no tick either.
    uint8_t stored = 0;
    GetControlValue(0, NumberOffset, 1, &stored);
    CHECK(Act(number, Key(u'+')) == EFI_UNSUPPORTED);
    ACTION_RECORD tick{};
    tick.kind = ACTION_TIMER;
    tick.ticks = 1;
    CHECK(Act(number, tick) == EFI_UNSUPPORTED);
    uint8_t after = 0;
    GetControlValue(0, NumberOffset, 1, &after);
    CHECK(after == stored);

    // Date: Tab leaves a typed digit unwritten; '+' changes the field at once.
    auto& dateControl = static_cast<DATE_TIME_CONTROL&>(date);
    const EFI_TIME start = Clock();
    CHECK(Act(date, Key(u'5')) == EFI_UNSUPPORTED); // typed, and nothing drawn
    CHECK(date.editing == 1);
    CHECK(Act(date, Key(u'\t')) == EFI_SUCCESS);
    CHECK(dateControl.field == 1);
    CHECK(Clock().Month == start.Month);
    CHECK(Act(date, Key(u'+')) == EFI_SUCCESS);
    CHECK(Clock().Day == (start.Day >= 28 ? Clock().Day : start.Day + 1));
    ACTION_RECORD escape{};
    escape.kind = ACTION_KEY;
    escape.key.Key.ScanCode = SCAN_ESC;
    CHECK(Act(date, escape) == EFI_SUCCESS);
    CHECK(date.editing == 0);
    CHECK(Act(date, escape) == EFI_UNSUPPORTED);

    // Time: a click anywhere along its top row moves to the next field; one on another row does not.
    auto& timeControl = static_cast<DATE_TIME_CONTROL&>(time);
    CHECK(Act(time, Click(90, 6)) == EFI_SUCCESS);
    CHECK(timeControl.field == 1);
    CHECK(Act(time, Click(10, 7)) == EFI_UNSUPPORTED);
    CHECK(timeControl.field == 1);
    // Without the focus, no key counts.
    ControlMethods(&time).SetFocusState(&time, false);
    CHECK(Act(time, Key(u'\t')) == EFI_UNSUPPORTED);
}
