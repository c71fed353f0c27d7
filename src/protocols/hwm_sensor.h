// The hardware monitor's readings by sensor id. No member takes the interface.
#pragma once

#include "uefi/base.h"

struct HWM_SENSOR_PROTOCOL {
    static constexpr EFI_GUID Guid = "4F52A445-7682-45AB-CEB2-152E0C2DB4E6"_guid;

    int32_t (*ReadTemperature)(uint16_t sensor); // tenths of a degree Celsius
    int32_t (*ReadVoltage)(uint16_t sensor);     // millivolts
    int32_t (*ReadFanSpeed)(uint16_t sensor);    // rpm
};

// The board's sensors.
enum HwmSensor : uint16_t {
    SensorProcessorTemperature = 2538,
    SensorBoardTemperature = 2540,
    SensorProcessorFan = 2542,
    SensorChassisFan = 2544,
    SensorCoreVoltage = 2546,
    Sensor3V3 = 2548,
    Sensor5V = 2550,
    Sensor12V = 2552,
};
