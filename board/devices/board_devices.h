// The board's monitoring and platform devices as their drivers present them: clocks, the hardware monitor's
// sensors, the voltage rails, the processor name, the memory modules and profiles, the fan controller's registers,
// the chipset link and the platform registers. The readings drift a little every second, as real ones do.
#pragma once

#include "uefi/base.h"

namespace board {

struct DeviceReadings {
    uint32_t processorMhz;
    uint32_t referenceClock; // tenths of a MHz
    uint32_t ratio;          // thousandths
    uint32_t memoryMhz;
    uint32_t memoryMb;
    int32_t processorTenths; // tenths of a degree
    int32_t boardTenths;
    int32_t processorFanRpm;
    int32_t chassisFanRpm;
    int32_t coreMv;
    int32_t rail3v3Mv;
    int32_t rail5vMv;
    int32_t rail12vMv;
    uint64_t railMv[9]; // by the rail table's order
    // While false the readings stay as they were set.
    bool drifting;
};

DeviceReadings& Readings();
// The readings of the given second since start.
void DriftReadings(uint32_t second);

// The duty, out of 255, that the fan controller gives fan 1 (processor) or 2 (chassis) at a temperature.
uint32_t FanDutyAt(uint8_t fan, int32_t degrees);

// The platform register that names the memory controller's variant (low nibble) and its flag (bit 7).
void SetPlatformVariantRegister(uint8_t value);

void InstallBoardDevices();

} // namespace board
