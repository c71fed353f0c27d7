/*
 * Runs many repeating timers off a single application timer, which GetInstance registers when the
 * manager is first asked for. Adding a timer claims the first inactive entry of one of two fixed
 * tables, and its index, with the top bit set for callback timers, is the id for killing or
 * querying it. Tick counts widget entries down first, then callback entries.
 */
#include "toolkit/timer_manager.h"

#include "toolkit/application.h"
#include "toolkit/widget.h"

namespace {

CTimerManager* Instance = nullptr;

} // namespace

CTimerManager* CTimerManager::GetInstance()
{
    if (!Instance) {
        // If the allocation fails, Instance stays null and the next call tries again.
        Instance = new CTimerManager;
        if (Instance)
            Instance->applicationIndex = CApplication::GetInstance()->AddTimer(Instance, TickMs);
    }
    return Instance;
}

void CTimerManager::ForgetWidget(const CWidget* widget)
{
    if (!Instance)
        return;
    for (WidgetTimer& timer : Instance->widgetTimers) {
        if (timer.widget == widget)
            timer.widget = nullptr;
    }
}

int32_t CTimerManager::AddWidgetTimer(CWidget* widget, uint32_t ticks, uint32_t id)
{
    for (uint32_t i = 0; i < TimerCount; ++i) {
        if (!widgetTimers[i].active) {
            widgetTimers[i] = {true, widget, ticks, ticks, id};
            return int32_t(i);
        }
    }
    return -1;
}

uint32_t CTimerManager::AddCallbackTimer(CTimerCallback* callback, uint32_t ticks)
{
    for (uint32_t i = 0; i < TimerCount; ++i) {
        if (!callbackTimers[i].active) {
            callbackTimers[i] = {true, callback, ticks, ticks};
            return CallbackTimerBit + i;
        }
    }
    return CallbackTableFull;
}

void CTimerManager::KillTimer(uint32_t id)
{
    // 0x80000005 means callback entry 5. The failure answers 0xFFFFFFFF and -1 both become
    // 0x7FFFFFFF here and fail the range check.
    const uint32_t index = id & ~CallbackTimerBit;
    if (index >= TimerCount)
        return;
    (id & CallbackTimerBit ? callbackTimers[index].active : widgetTimers[index].active) = false;
}

bool CTimerManager::IsActive(uint32_t id) const
{
    const uint32_t index = id & ~CallbackTimerBit;
    return index < TimerCount && (id & CallbackTimerBit ? callbackTimers[index].active : widgetTimers[index].active);
}

void CTimerManager::Tick()
{
    for (WidgetTimer& timer : widgetTimers) {
        if (!timer.active || --timer.count != 0)
            continue;
        // Reloaded before the call, so a handler that kills this timer and claims the entry anew
        // keeps its own count.
        timer.count = timer.reload;
        if (timer.widget) {
            // Keeps the widget alive if its handler drops the last other reference.
            const Ref<CWidget> widget{timer.widget};
            widget->OnTimer(timer.id);
        }
    }
    for (CallbackTimer& timer : callbackTimers) {
        if (!timer.active || --timer.count != 0)
            continue;
        timer.count = timer.reload;
        if (timer.callback)
            timer.callback->OnTimerExpired();
    }
}
