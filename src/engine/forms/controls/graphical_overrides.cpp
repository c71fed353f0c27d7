#include "engine/forms/controls/graphical_overrides.h"

#include "engine/forms/controls/date_time_controls.h"
#include "engine/forms/controls/numeric_control.h"
#include "engine/forms/controls/question_control.h"
#include "engine/post/key_actions.h"
#include "engine/post/post_hot_keys.h"

#include <cstring>

namespace {

// The classes' own key handling, kept when it is replaced.
EFI_STATUS (*TimeProcessAction)(UI_OBJECT*, ACTION_OBJECT*);
EFI_STATUS (*DateProcessAction)(UI_OBJECT*, ACTION_OBJECT*);

EFI_STATUS DrawNothing(UI_OBJECT*)
{
    return EFI_UNSUPPORTED;
}

DATE_TIME_CONTROL& DateTime(UI_OBJECT* object)
{
    return *static_cast<DATE_TIME_CONTROL*>(object);
}

// A timer tick: the value follows its storage while nothing on the page is edited.
EFI_STATUS RefreshTick(CONTROL_OBJECT& control, uint8_t& countdown, bool needsRefreshCount)
{
    if (control.editing || (needsRefreshCount && control.record.RefreshCount() == 0))
        return EFI_UNSUPPORTED;
    return RefreshOnTimer(control, countdown);
}

// A click counts as select on the control's top row, wherever it falls along it.
bool IsClickOnTopRow(const CONTROL_OBJECT& control, const ACTION_RECORD& action)
{
    if (action.kind != ACTION_POINTER || action.pointer.row != control.top)
        return false;
    PointerEventRecord event{};
    std::memcpy(&event, action.payload, sizeof(event));
    return MapClickToAction(event) == CONTROL_ACTION::Select;
}

// The same action as Enter on the keyboard, for the class's own handling.
void AsEnterKey(ACTION_RECORD& action)
{
    action = {};
    action.kind = ACTION_KEY;
    action.key.Key.UnicodeChar = u'\r';
}

} // namespace

EFI_STATUS ProcessTimeActionGraphical(UI_OBJECT* object, ACTION_OBJECT* actions)
{
    DATE_TIME_CONTROL& control = DateTime(object);
    ACTION_RECORD& action = actions->current;
    if (action.kind == ACTION_TIMER)
        return RefreshTick(control, control.refreshCountdown, true);
    if (IsReadOnly(control) || !control.focus)
        return EFI_UNSUPPORTED;
    if (action.kind == ACTION_POINTER) {
        if (!IsClickOnTopRow(control, action)) {
            CommitTimeField(control);
            return EFI_UNSUPPORTED;
        }
        AsEnterKey(action);
    } else if (action.kind != ACTION_KEY) {
        CommitTimeField(control);
        return EFI_UNSUPPORTED;
    }
    return TimeProcessAction(object, actions);
}

EFI_STATUS ProcessDateActionGraphical(UI_OBJECT* object, ACTION_OBJECT* actions)
{
    DATE_TIME_CONTROL& control = DateTime(object);
    const ACTION_RECORD& action = actions->current;
    if (action.kind == ACTION_TIMER)
        return RefreshTick(control, control.refreshCountdown, true);
    if (IsReadOnly(control) || !control.focus)
        return EFI_UNSUPPORTED;
    CONTROL_ACTION mapped = CONTROL_ACTION::None;
    if (IsClickOnTopRow(control, action))
        mapped = CONTROL_ACTION::Select;
    else if (action.kind == ACTION_KEY)
        mapped = MapKeyToAction(action.key);
    // Nothing here writes the typed digits: the front end's widget owns the date.
    switch (mapped) {
    case CONTROL_ACTION::NextField:
    case CONTROL_ACTION::Select:
        control.field = static_cast<uint8_t>((control.field + 1) % 3);
        return EFI_SUCCESS;
    case CONTROL_ACTION::PreviousField:
        control.field = static_cast<uint8_t>((control.field + 2) % 3);
        return EFI_SUCCESS;
    case CONTROL_ACTION::Increase:
        IncrementDateField(control);
        control.editing = 1;
        return EFI_SUCCESS;
    case CONTROL_ACTION::Decrease:
        DecrementDateField(control);
        control.editing = 1;
        return EFI_SUCCESS;
    case CONTROL_ACTION::Escape:
        if (!control.editing)
            return EFI_UNSUPPORTED;
        control.editing = 0;
        return EFI_SUCCESS;
    case CONTROL_ACTION::Digit:
        // Into the typing buffer as the class does; its Paint, replaced, then reports that nothing was drawn.
        return DateProcessAction(object, actions);
    default:
        return EFI_UNSUPPORTED;
    }
}

EFI_STATUS ProcessNumericActionGraphical(UI_OBJECT* object, ACTION_OBJECT* actions)
{
    auto& control = *static_cast<NUMERIC_CONTROL*>(object);
    if (actions->current.kind != ACTION_TIMER)
        return EFI_UNSUPPORTED;
    return RefreshTick(control, control.refreshCountdown, false);
}

void InstallGraphicalControlOverrides()
{
    // Kept once: a second entry into the advanced mode finds the tables already replaced.
    if (DateControlMethods.ProcessAction != ProcessDateActionGraphical)
        DateProcessAction = DateControlMethods.ProcessAction;
    if (TimeControlMethods.ProcessAction != ProcessTimeActionGraphical)
        TimeProcessAction = TimeControlMethods.ProcessAction;
    DateControlMethods.Paint = DrawNothing;
    DateControlMethods.ProcessAction = ProcessDateActionGraphical;
    TimeControlMethods.ProcessAction = ProcessTimeActionGraphical;
    NumericControlMethods.ProcessAction = ProcessNumericActionGraphical;
    NumericControlMethods.Paint = DrawNothing;
}
