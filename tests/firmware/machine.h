// The reference board and the setup driver on the simulated firmware, as the build made them.
#pragma once

#include "tests/firmware/volumes.h"

namespace sim {

constexpr EFI_GUID SetupDriverFile = "4C1D7E52-9B36-4A0F-8E21-6D5A3C90B7E4"_guid;

// A file of the host; a relative path starts at the build folder.
std::vector<uint8_t> ReadHostFile(const std::string& path);

// Each of these does its work once, and first that of the ones before it. A test may change things in between.
Volume& BoardVolume();
void StartBoard();
EFI_STATUS StartDriver();

// All of the above, and then starts the board's boot manager on the processor (see processor.h).
void PowerOn();

} // namespace sim
