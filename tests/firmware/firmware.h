// The simulated firmware: boot, runtime and HII services in process. Each service has a header of its own through
// which a test steers it. Where the simulation and real firmware differ, the simulation is wrong.
#pragma once

#include "uefi/system_table.h"

#include <string>

namespace sim {

// Fills the service tables and installs the firmware's own protocols. Once for each process.
void InstallFirmware();

EFI_SYSTEM_TABLE& System();

// Beside the HII database.
void InstallUnicodeCollation();
void InstallDevicePathToText();

// For a call that real firmware would answer with a hang or a crash.
[[noreturn]] void Fatal(const std::string& reason);

// Simulated state is never destroyed, since the driver's globals may still call the firmware as the process ends.
template <typename State>
State& Lasting()
{
    static auto* state = new State{};
    return *state;
}

} // namespace sim
