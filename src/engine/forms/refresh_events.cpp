#include "engine/forms/refresh_events.h"

#include "common/services.h"
#include "engine/forms/callbacks.h"
#include "engine/forms/ifr_ops.h"
#include "engine/forms/question_values.h"
#include "engine/forms/setup_model.h"

#include <optional>

namespace {

struct REFRESH_EVENT_ENTRY {
    EFI_EVENT event;
    SETUP_CONTROL_RECORD* control; // a copy of the record
};

Vector<REFRESH_EVENT_ENTRY> RefreshEvents;

// The first refresh-id op in the question's scope names the group.
std::optional<EFI_GUID> RefreshGroupOf(const SETUP_CONTROL_RECORD& control)
{
    std::optional<EFI_GUID> group;
    ForEachOpInScope(control.questionOp, [&](const IfrOp* op, size_t) {
        if (op->OpCode == EFI_IFR_REFRESH_ID_OP && OpLength(op) >= sizeof(IfrOp) + sizeof(EFI_GUID))
            group = OpField<EFI_GUID>(op, 2);
        return !group;
    });
    return group;
}

void OnRefreshEventGroup(EFI_EVENT, void* context)
{
    const auto& control = *static_cast<const SETUP_CONTROL_RECORD*>(context);
    EFI_STATUS status = LoadControlValue(control);
    if (!EFI_ERROR(status) && (control.flags & ControlInteractive)) {
        SaveValueForCallback(&control);
        status = InvokeQuestionCallback(control, control.questionId, RequestChanging);
    }
    if (!EFI_ERROR(status) && control.pageId == CurrentPageIndex)
        CurrentPageChanged = true;
}

} // namespace

bool CurrentPageChanged;

EFI_STATUS RegisterRefreshEventGroup(const SETUP_CONTROL_RECORD& control)
{
    const auto group = RefreshGroupOf(control);
    if (!group)
        return EFI_UNSUPPORTED;
    auto* copy = static_cast<SETUP_CONTROL_RECORD*>(AllocCopiedPool(&control, sizeof(control)));
    if (!copy)
        return EFI_OUT_OF_RESOURCES;
    EFI_EVENT event = nullptr;
    const EFI_STATUS status =
        BootServices->CreateEventEx(EVT_NOTIFY_SIGNAL, TPL_CALLBACK, OnRefreshEventGroup, copy, &*group, &event);
    if (EFI_ERROR(status) || !event || !RefreshEvents.Append({event, copy})) {
        if (event)
            BootServices->CloseEvent(event);
        FreePoolBuffer(copy);
        return EFI_ERROR(status) ? status : EFI_UNSUPPORTED;
    }
    return EFI_SUCCESS;
}

void CloseRefreshEventOf(const SETUP_CONTROL_RECORD& control)
{
    for (auto& entry : RefreshEvents) {
        const auto& copy = *entry.control;
        if (entry.event && copy.handle == control.handle && copy.questionOp == control.questionOp &&
            copy.conditionOp == control.conditionOp && !EFI_ERROR(BootServices->CloseEvent(entry.event)))
            entry.event = nullptr;
    }
}

void CloseRefreshEvents()
{
    for (auto& entry : RefreshEvents) {
        if (entry.event)
            BootServices->CloseEvent(entry.event);
        FreePoolBuffer(entry.control);
    }
    RefreshEvents.Reset();
}

size_t RefreshEventCount()
{
    return static_cast<size_t>(std::ranges::count_if(RefreshEvents, [](const auto& entry) { return entry.event; }));
}
