/*
 * Simulates events, timers and task priority levels. Signalling an event, or checking one that
 * notifies on wait, puts its notify function in a queue, and RestoreTpl runs the queued functions
 * whose level is above the one it returns to. Code that queues therefore does so under a
 * RaisedTpl, and the functions run as that lock ends. Timers are deadlines in the event records,
 * which SignalDueTimers compares with the simulated clock.
 */
#include "tests/firmware/events.h"

#include "common/event.h"
#include "common/services.h"
#include "tests/firmware/clock.h"
#include "tests/firmware/firmware.h"

#include <map>
#include <optional>
#include <vector>

namespace sim {
namespace {

constexpr uint64_t Never = UINT64_MAX;
// The shortest timer delay, in microseconds.
constexpr uint64_t TimerTick = 1000;

struct EventRecord {
    uint32_t type;
    EFI_TPL tpl;
    EFI_EVENT_NOTIFY notify;
    void* context;
    std::optional<EFI_GUID> group;
    bool signalled = false;
    uint64_t deadline = Never;
    uint64_t period = 0;
};

// An event is a number that is never used again, so a stale one is always caught.
struct Events {
    std::map<EFI_EVENT, EventRecord> open;
    std::vector<EFI_EVENT> pending;
    uintptr_t lastNumber = 0xE0000;
    EFI_TPL tpl = TPL_APPLICATION;
};

Events& State()
{
    return Lasting<Events>();
}

// Null gives null, which the services answer with an error, but a closed event ends the process.
// The pointer stays good until that event is closed, since a map does not move its records.
EventRecord* Find(EFI_EVENT event)
{
    if (!event)
        return nullptr;
    if (!IsOpenEvent(event))
        Fatal("used an event that is closed");
    return &State().open.at(event);
}

EFI_TPL RaiseTpl(EFI_TPL tpl)
{
    if (tpl < State().tpl)
        Fatal("RaiseTPL to a lower level");
    return std::exchange(State().tpl, tpl);
}

void RestoreTpl(EFI_TPL tpl)
{
    auto& events = State();
    if (tpl > events.tpl)
        Fatal("RestoreTPL to a higher level");
    // The queue is searched anew in each round, because a notify function may signal or close
    // events.
    while (!events.pending.empty()) {
        const auto next =
            std::ranges::max_element(events.pending, {}, [](EFI_EVENT event) { return Find(event)->tpl; });
        EFI_EVENT event = *next;
        auto& record = *Find(event);
        // The highest level comes first, so if it is not above the target, no other is. Restoring
        // to 8 with events of 16 and 8 queued runs the first and leaves the second.
        if (record.tpl <= tpl)
            break;
        // Taken out before the call, so the function can signal its own event and be queued again.
        events.pending.erase(next);
        if (record.type & EVT_NOTIFY_SIGNAL)
            record.signalled = false;
        events.tpl = record.tpl;
        record.notify(event, record.context);
    }
    events.tpl = tpl;
}

void QueueNotify(EFI_EVENT event)
{
    if (std::ranges::count(State().pending, event) == 0)
        State().pending.push_back(event);
}

EFI_STATUS CreateEventEx(uint32_t type, EFI_TPL tpl, EFI_EVENT_NOTIFY notify, void* context, const EFI_GUID* group,
                         EFI_EVENT* event)
{
    // A function at application level would never run, since RestoreTpl runs those above the level
    // it restores.
    if ((type & (EVT_NOTIFY_SIGNAL | EVT_NOTIFY_WAIT)) && (!notify || tpl <= TPL_APPLICATION))
        return EFI_INVALID_PARAMETER;
    *event = reinterpret_cast<EFI_EVENT>(++State().lastNumber);
    State().open[*event] = {type, tpl, notify, context, group ? std::optional{*group} : std::nullopt};
    return EFI_SUCCESS;
}

EFI_STATUS SignalEvent(EFI_EVENT event)
{
    const auto* record = Find(event);
    if (!record)
        return EFI_INVALID_PARAMETER;
    // Notify functions wait until the loop is over, as they may close events and so change the map
    // it walks.
    const RaisedTpl locked{TPL_HIGH_LEVEL};
    for (auto& [member, other] : State().open) {
        // The test for a group matters: two events without one compare equal, and would signal
        // each other.
        if (member != event && !(record->group && other.group == record->group))
            continue;
        other.signalled = true;
        if (other.type & EVT_NOTIFY_SIGNAL)
            QueueNotify(member);
    }
    return EFI_SUCCESS;
}

EFI_STATUS CheckEvent(EFI_EVENT event)
{
    auto* record = Find(event);
    if (!record || (record->type & EVT_NOTIFY_SIGNAL))
        return EFI_INVALID_PARAMETER;
    if (!record->signalled && (record->type & EVT_NOTIFY_WAIT)) {
        // The end of this block can run the notify function, whose signal the lines below then see
        // in the same call.
        const RaisedTpl locked{TPL_HIGH_LEVEL};
        QueueNotify(event);
    }
    if (std::exchange(record->signalled, false))
        return EFI_SUCCESS;
    PassPollTime();
    return EFI_NOT_READY;
}

EFI_STATUS WaitForEvent(size_t count, EFI_EVENT* events, size_t* index)
{
    if (State().tpl != TPL_APPLICATION)
        return EFI_UNSUPPORTED;
    for (;; AdvanceTime(1)) {
        for (*index = 0; *index < count; ++*index) {
            if (const EFI_STATUS status = CheckEvent(events[*index]); status != EFI_NOT_READY)
                return status;
        }
    }
}

EFI_STATUS SetTimer(EFI_EVENT event, EFI_TIMER_DELAY kind, uint64_t hundredsOfNanoseconds)
{
    auto* record = Find(event);
    if (!record || !(record->type & EVT_TIMER))
        return EFI_INVALID_PARAMETER;
    // From 100 ns units to microseconds: 100000 becomes 10000, while 50 becomes 5 and is raised to
    // 1000.
    const uint64_t delay = std::max(hundredsOfNanoseconds / 10, TimerTick);
    record->deadline = kind == TimerCancel ? Never : Microseconds() + delay;
    record->period = kind == TimerPeriodic ? delay : 0;
    return EFI_SUCCESS;
}

EFI_STATUS CloseEvent(EFI_EVENT event)
{
    if (!Find(event))
        return EFI_INVALID_PARAMETER;
    // A closed event left in the queue would make RestoreTpl end the process in Find.
    std::erase(State().pending, event);
    State().open.erase(event);
    return EFI_SUCCESS;
}

} // namespace

void InstallEventServices()
{
    BootServices->RaiseTPL = RaiseTpl;
    BootServices->RestoreTPL = RestoreTpl;
    BootServices->CreateEvent = [](uint32_t type, EFI_TPL tpl, EFI_EVENT_NOTIFY notify, void* context,
                                   EFI_EVENT* event) {
        return CreateEventEx(type, tpl, notify, context, nullptr, event);
    };
    BootServices->CreateEventEx = CreateEventEx;
    BootServices->SignalEvent = SignalEvent;
    BootServices->CheckEvent = CheckEvent;
    BootServices->WaitForEvent = WaitForEvent;
    BootServices->SetTimer = SetTimer;
    BootServices->CloseEvent = CloseEvent;
}

size_t OpenEventCount()
{
    return State().open.size();
}

bool IsOpenEvent(EFI_EVENT event)
{
    return State().open.contains(event);
}

uint64_t NextTimerDeadline()
{
    uint64_t deadline = Never;
    for (const auto& [event, record] : State().open)
        deadline = std::min(deadline, record.deadline);
    return deadline;
}

void SignalDueTimers()
{
    const RaisedTpl interrupt{TPL_HIGH_LEVEL};
    for (auto& [event, record] : State().open) {
        if (record.deadline <= Microseconds()) {
            // Counted from now, so missed periods give one signal: with a period of 1000, a timer
            // due at 1000 but seen at 3500 is next due at 4500.
            record.deadline = record.period ? Microseconds() + record.period : Never;
            SignalEvent(event);
        }
    }
}

} // namespace sim
