// Widget timers and callback timers, counted in 100 ms ticks of one application timer. A timer repeats until it is
// killed; one armed with n ticks first fires after n ticks.
#pragma once

#include "common/pool.h"
#include "toolkit/event_hook.h"

class CWidget;

// Whatever a callback timer calls.
class CTimerCallback {
public:
    virtual void OnTimerExpired() = 0;

protected:
    ~CTimerCallback() = default;
};

class CTimerManager : public PoolObject, public CPeriodicTimer {
public:
    static constexpr uint32_t TickMs = 100;
    static constexpr uint32_t TimerCount = 64;
    static constexpr uint32_t CallbackTimerBit = 0x80000000;
    static constexpr uint32_t CallbackTableFull = 0xFFFFFFFF;

    static CTimerManager* GetInstance();
    // A widget that goes away leaves its timers armed but empty, so that their ids stay taken.
    static void ForgetWidget(const CWidget* widget);

    // The entry's index, or -1 when all 64 are active.
    int32_t AddWidgetTimer(CWidget* widget, uint32_t ticks, uint32_t id);
    // 0x80000000 + the entry's index, or 0xFFFFFFFF when all 64 are active.
    uint32_t AddCallbackTimer(CTimerCallback* callback, uint32_t ticks);
    // An id of neither kind, such as the full-table answer, changes nothing.
    void KillTimer(uint32_t id);
    void Tick();
    void OnPeriod() override { Tick(); }

    bool IsActive(uint32_t id) const;

private:
    struct WidgetTimer {
        bool active;
        CWidget* widget;
        uint32_t reload;
        uint32_t count;
        uint32_t id;
    };
    struct CallbackTimer {
        bool active;
        CTimerCallback* callback;
        uint32_t reload;
        uint32_t count;
    };

    CTimerManager() = default;

    WidgetTimer widgetTimers[TimerCount] = {};
    CallbackTimer callbackTimers[TimerCount] = {};
    int32_t applicationIndex = -1;
};
