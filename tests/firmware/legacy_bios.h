// A platform that still boots BIOS devices: its BBS table, the IDE channels' HDD information, and the 8-bit device
// names that its option ROMs leave below 1 MB.
#pragma once

#include "uefi/legacy_bios.h"

#include <string_view>
#include <vector>

namespace sim {

struct LegacyBios {
    std::vector<BBS_TABLE> bbs;
    std::vector<uint8_t> hddInfo;             // 1045 bytes per IDE channel
    std::vector<std::vector<uint8_t>> booted; // the device paths that LegacyBoot was given
};

// Installs the protocol on first use.
LegacyBios& TheLegacyBios();

// Where an entry's drive sits: its controller's PCI bus, device and function and the BIOS drive number it was given.
struct BbsDriveLocation {
    uint8_t bus = 0;
    uint8_t device = 0;
    uint8_t function = 0;
    uint8_t driveNumber = 0;
};

// A BBS entry for a device; an empty name leaves the entry without one, a null handle without a device.
void AddBbsDevice(EFI_HANDLE device, std::string_view name = {}, BbsDriveLocation location = {},
                  uint16_t deviceType = 0);

} // namespace sim
