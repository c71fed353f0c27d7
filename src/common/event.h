// Owners of a UEFI event and of a raised task priority level.
#pragma once

#include "uefi/boot_services.h"

#include <utility>

// Closes its event when it goes. Each Create closes the event held before.
class Event {
public:
    constexpr Event() = default;
    Event(Event&& other) noexcept : event{std::exchange(other.event, nullptr)} {}
    Event& operator=(Event&& other) noexcept;
    ~Event() { Close(); }

    EFI_STATUS Create(uint32_t type, EFI_EVENT_NOTIFY notify = nullptr, void* context = nullptr,
                      EFI_TPL tpl = TPL_CALLBACK);

    // A running timer: one that calls `notify` at TPL_CALLBACK, or without it one to check or wait for.
    EFI_STATUS CreateTimer(EFI_TIMER_DELAY kind, uint64_t milliseconds, EFI_EVENT_NOTIFY notify = nullptr,
                           void* context = nullptr);

    // These call `notify` at TPL_CALLBACK when the group is signalled, or the protocol is installed.
    EFI_STATUS CreateInGroup(const EFI_GUID& group, EFI_EVENT_NOTIFY notify, void* context = nullptr);
    EFI_STATUS CreateProtocolNotify(const EFI_GUID& protocol, EFI_EVENT_NOTIFY notify, void* context = nullptr,
                                    void** registration = nullptr);

    EFI_STATUS SetTimer(EFI_TIMER_DELAY kind, uint64_t milliseconds) const;
    void Signal() const;

    // Clears the signal that it reports.
    bool IsSignalled() const;

    void Close();

    EFI_EVENT Get() const { return event; }
    explicit operator bool() const { return event != nullptr; }

private:
    EFI_STATUS KeepUnlessFailed(EFI_STATUS status);

    EFI_EVENT event = nullptr;
};

EFI_STATUS SignalEventGroup(const EFI_GUID& group);

class RaisedTpl {
public:
    explicit RaisedTpl(EFI_TPL tpl);
    RaisedTpl(const RaisedTpl&) = delete;
    RaisedTpl& operator=(const RaisedTpl&) = delete;
    ~RaisedTpl();

private:
    EFI_TPL previous;
};

EFI_TPL GetCurrentTpl();

// Drops to TPL_APPLICATION, which lets pending notifications run. Returns the level before.
EFI_TPL ForceApplicationTpl();
