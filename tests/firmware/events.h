// Events, timers and task priority levels.
#pragma once

#include "uefi/base.h"

namespace sim {

void InstallEventServices();

size_t OpenEventCount();
bool IsOpenEvent(EFI_EVENT event);

// For the clock: when the next timer is due, in microseconds, and the tick that signals the due ones.
uint64_t NextTimerDeadline();
void SignalDueTimers();

} // namespace sim
