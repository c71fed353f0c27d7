// Runs firmware code that blocks, so that a test reads from top to bottom:
//
//     sim::Start([] { RunPostFlow(); });
//     sim::RunFor(500);
//     sim::PressKey(SCAN_DELETE);
//     REQUIRE(sim::RunUntil([] { return SetupRunning; }));
//
// The code runs on a thread of its own, but never at the same time as the test: it pauses wherever simulated time
// passes, and the test may then look at its state. A reset stops it for good.
#pragma once

#include "uefi/runtime_services.h"

#include <functional>
#include <optional>

namespace sim {

void InstallResetService();

// The code begins with the next RunFor or RunUntil. The code started before must have returned.
void Start(std::function<void()> code);

// Started, and has neither returned nor reset the machine.
bool IsRunning();

// Lets simulated time pass, with the code running as long as it does.
void RunFor(uint64_t milliseconds);

// Checks after each millisecond; false when the time ran out.
[[nodiscard]] bool RunUntil(const std::function<bool()>& condition, uint64_t milliseconds = 10'000);
[[nodiscard]] bool RunToEnd(uint64_t milliseconds = 10'000);

// The reset that was asked for. When the test's own thread asks, ResetSystem returns.
std::optional<EFI_RESET_TYPE> RequestedReset();

// For the clock.
uint64_t EndOfTimeSlice();
void PauseAtEndOfTimeSlice();

} // namespace sim
