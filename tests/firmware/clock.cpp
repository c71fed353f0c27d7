#include "tests/firmware/clock.h"

#include "common/services.h"
#include "tests/firmware/events.h"
#include "tests/firmware/processor.h"

#include <ctime>

namespace sim {
namespace {

constexpr uint64_t MicrosecondsPerSecond = 1'000'000;

uint64_t Now;
size_t Watchdog;
time_t ClockAtPowerOn = 1770195900; // 09:05:00 on 4 February 2026

time_t SecondsSincePowerOn()
{
    return static_cast<time_t>(Now / MicrosecondsPerSecond);
}

EFI_STATUS GetTime(EFI_TIME* time, void*)
{
    const time_t seconds = ClockAtPowerOn + SecondsSincePowerOn();
    tm parts{};
    gmtime_r(&seconds, &parts);
    const auto byte = [](int value) { return static_cast<uint8_t>(value); };
    *time = {static_cast<uint16_t>(parts.tm_year + 1900),
             byte(parts.tm_mon + 1),
             byte(parts.tm_mday),
             byte(parts.tm_hour),
             byte(parts.tm_min),
             byte(parts.tm_sec)};
    return EFI_SUCCESS;
}

EFI_STATUS SetTime(const EFI_TIME* time)
{
    tm parts{time->Second, time->Minute, time->Hour, time->Day, time->Month - 1, time->Year - 1900};
    const time_t seconds = timegm(&parts);
    const bool wasNormalized = parts.tm_sec != time->Second || parts.tm_min != time->Minute ||
                               parts.tm_mday != time->Day || parts.tm_mon != time->Month - 1;
    if (wasNormalized || time->Year < 1998 || time->Year > 2097)
        return EFI_INVALID_PARAMETER;
    ClockAtPowerOn = seconds - SecondsSincePowerOn();
    return EFI_SUCCESS;
}

} // namespace

void InstallClockServices()
{
    RuntimeServices->GetTime = GetTime;
    RuntimeServices->SetTime = SetTime;
    BootServices->Stall = [](size_t microseconds) {
        AdvanceMicroseconds(microseconds);
        return EFI_SUCCESS;
    };
    BootServices->SetWatchdogTimer = [](size_t seconds, uint64_t, size_t, const char16_t*) {
        Watchdog = seconds;
        return EFI_SUCCESS;
    };
}

uint64_t Microseconds()
{
    return Now;
}

void AdvanceTime(uint64_t milliseconds)
{
    AdvanceMicroseconds(milliseconds * 1000);
}

void AdvanceMicroseconds(uint64_t microseconds)
{
    const uint64_t end = Now + microseconds;
    while (Now < end) {
        const uint64_t deadline = NextTimerDeadline();
        Now = std::max(Now, std::min({end, deadline, EndOfTimeSlice()}));
        if (deadline <= Now)
            SignalDueTimers();
        PauseAtEndOfTimeSlice();
    }
}

size_t WatchdogSeconds()
{
    return Watchdog;
}

} // namespace sim
