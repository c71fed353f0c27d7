// Simulated time. It passes only when the code stalls, waits or polls, or when a test advances it; the timers, the
// time-stamp counter and the real-time clock all follow it.
#pragma once

#include "uefi/base.h"

namespace sim {

void InstallClockServices();

uint64_t Microseconds();

// Runs the timers that come due on the way.
void AdvanceTime(uint64_t milliseconds);
void AdvanceMicroseconds(uint64_t microseconds);

// What a poll that found nothing costs, so that a busy loop reaches its deadline.
inline void PassPollTime()
{
    AdvanceMicroseconds(10);
}

// The seconds that the watchdog was last armed with; 0 when it is off.
size_t WatchdogSeconds();

} // namespace sim
