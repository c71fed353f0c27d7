// One voltage rail of the platform: each rail installs this interface under a GUID of its own.
#pragma once

#include "uefi/base.h"

struct VOLTAGE_READOUT_PROTOCOL {
    EFI_STATUS (*ReadMillivolts)(uint64_t* millivolts);
};

// The rails by the question key that shows them.
struct VoltageRail {
    uint16_t key;
    EFI_GUID guid;
};

constexpr EFI_GUID MemoryVoltageRail = "6895BF48-92A7-4AAE-BDC8-7E8B1231C4FF"_guid;

constexpr VoltageRail VoltageRails[] = {
    {1872, "2AE82C66-56F0-47CC-AC88-6413DF3D2B13"_guid},
    {1898, "6AFC9097-9A43-4BDC-80BF-487167967DB8"_guid},
    {1979, MemoryVoltageRail},
    {1982, "D9E31335-3EAE-43A0-927D-353E730E9C02"_guid},
    {1985, "7A820971-026C-4413-8509-D128274A2B7B"_guid},
    {1988, "100B7135-7E0D-4F78-A011-5CBD6839E92A"_guid},
    {1992, "9655D846-8F47-4C1C-BC18-97C1837393AE"_guid},
    {2000, "BA096440-09FB-4703-A9FB-10EF9CA40778"_guid},
    {2002, "B5C460EC-F065-4B46-A46C-57A579B0BDA3"_guid},
};
