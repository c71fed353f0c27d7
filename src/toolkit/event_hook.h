// Objects the loop calls: event hooks by type, periodic timers, and what the focus and pointer listeners are.
#pragma once

#include <cstdint>

enum EventHookType : uint32_t { EVENT_HOOK_RENDER = 1, EVENT_HOOK_PAINT = 2, EVENT_HOOK_ANIMATION = 3 };

class CEventHook {
public:
    virtual void OnEventHook(uint32_t type, uint32_t argument) = 0;

protected:
    ~CEventHook() = default;
};

class CPeriodicTimer {
public:
    virtual void OnPeriod() = 0;

protected:
    ~CPeriodicTimer() = default;
};
