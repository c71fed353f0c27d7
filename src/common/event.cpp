#include "common/event.h"

#include "common/services.h"

Event& Event::operator=(Event&& other) noexcept
{
    Event taken{std::move(other)};
    std::swap(event, taken.event);
    return *this;
}

EFI_STATUS Event::Create(uint32_t type, EFI_EVENT_NOTIFY notify, void* context, EFI_TPL tpl)
{
    Close();
    return BootServices->CreateEvent(type, tpl, notify, context, &event);
}

EFI_STATUS Event::CreateTimer(EFI_TIMER_DELAY kind, uint64_t milliseconds, EFI_EVENT_NOTIFY notify, void* context)
{
    const EFI_STATUS status = Create(notify ? EVT_TIMER | EVT_NOTIFY_SIGNAL : EVT_TIMER, notify, context);
    return EFI_ERROR(status) ? status : KeepUnlessFailed(SetTimer(kind, milliseconds));
}

EFI_STATUS Event::CreateInGroup(const EFI_GUID& group, EFI_EVENT_NOTIFY notify, void* context)
{
    Close();
    return BootServices->CreateEventEx(EVT_NOTIFY_SIGNAL, TPL_CALLBACK, notify, context, &group, &event);
}

EFI_STATUS Event::CreateProtocolNotify(const EFI_GUID& protocol, EFI_EVENT_NOTIFY notify, void* context,
                                       void** registration)
{
    const EFI_STATUS status = Create(EVT_NOTIFY_SIGNAL, notify, context);
    if (EFI_ERROR(status))
        return status;
    void* unused = nullptr;
    return KeepUnlessFailed(
        BootServices->RegisterProtocolNotify(&protocol, event, registration ? registration : &unused));
}

EFI_STATUS Event::SetTimer(EFI_TIMER_DELAY kind, uint64_t milliseconds) const
{
    constexpr uint64_t timerUnitsPerMillisecond = 10'000;
    return BootServices->SetTimer(event, kind, milliseconds * timerUnitsPerMillisecond);
}

void Event::Signal() const
{
    BootServices->SignalEvent(event);
}

bool Event::IsSignalled() const
{
    return BootServices->CheckEvent(event) == EFI_SUCCESS;
}

void Event::Close()
{
    if (event)
        BootServices->CloseEvent(std::exchange(event, nullptr));
}

EFI_STATUS Event::KeepUnlessFailed(EFI_STATUS status)
{
    if (EFI_ERROR(status))
        Close();
    return status;
}

EFI_STATUS SignalEventGroup(const EFI_GUID& group)
{
    Event member;
    const EFI_STATUS status = member.CreateInGroup(group, [](EFI_EVENT, void*) {});
    if (!EFI_ERROR(status))
        member.Signal();
    return status;
}

RaisedTpl::RaisedTpl(EFI_TPL tpl) : previous{BootServices->RaiseTPL(tpl)} {}

RaisedTpl::~RaisedTpl()
{
    BootServices->RestoreTPL(previous);
}

EFI_TPL GetCurrentTpl()
{
    const EFI_TPL current = BootServices->RaiseTPL(TPL_HIGH_LEVEL);
    BootServices->RestoreTPL(current);
    return current;
}

EFI_TPL ForceApplicationTpl()
{
    const EFI_TPL previous = BootServices->RaiseTPL(TPL_HIGH_LEVEL);
    BootServices->RestoreTPL(TPL_APPLICATION);
    return previous;
}
