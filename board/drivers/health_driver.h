// A driver that reports the health of the disks it manages, as a storage driver of the board would: Driver Health
// with a message for each state, Component Name 2 for its own name and its disks', and repairs that heal a disk.
// "HealthCheck" plugs it in: one byte for each disk, its state as Driver Health numbers them.
#pragma once

#include "uefi/base.h"

namespace board {

constexpr EFI_GUID HealthCheckVendor = "C4A7E0B2-5D19-4F3E-8B6A-2E9F1D7C3A58"_guid;
// "HealthDriverCount": how many drivers report their health, for the setup's list of them (8 bytes).
constexpr EFI_GUID HealthDriverCountVendor = "0B8E5F2D-94C1-4A7B-A3E6-5D2C8F1B7E09"_guid;

// Does nothing unless the variable asks for it.
EFI_STATUS InstallHealthDriver();

// Counts the drivers that report their health once the devices are connected.
void CountHealthDrivers();

} // namespace board
