// The five curves of each fan, built from the board's fan table, the user's fan settings ("Ventu") and the
// calibration results, published to other drivers and applied to the fan controller when the fan page changes them.
#pragma once

#include "protocols/fan_preset.h"

constexpr size_t FanCount = 2;

// The fans by list position: the processor fan, then the chassis fan.
constexpr FanId FanIds[FanCount] = {ProcessorFanId, ChassisFanId};

// Which of a fan's two preset variants a caller means; the fan page passes VariantOfBlock, which is variant 0 with
// the three-point register form.
enum FanVariant : uint32_t {
    FanVariant0 = 0,
    FanVariant1 = 1,
    VariantOfBlock = 2,
};

// The "Ventu" bytes of one fan; the chassis fan's lie 18 further on.
enum VentuByte : size_t {
    VentuControl = 0,
    VentuProfile = 1,
    VentuUpperTemperature = 5,
    VentuUpperDuty = 6,
    VentuMiddleTemperature = 7, // variant 0; variant 1 one further
    VentuMiddleDuty = 9,
    VentuLowerTemperature = 11,
    VentuLowerDuty = 13,
    VentuChassisBase = 18,
    VentuChassisFanOff = 33,
    VentuSize = 34,
};

// "Ventu" fan control codes.
enum FanControl : uint8_t {
    FanControlOff = 0,
    FanControlAuto = 1,
    FanControlVariant1 = 2,
    FanControlVariant0 = 3,
};

constexpr uint32_t FanTemperatureLimit = 75;

// Percent to duty and back, each rounded half up.
uint32_t DutyOfPercent(uint32_t percent);
uint32_t PercentOfDuty(uint32_t duty);

EFI_STATUS BuildFanPresets();
void ClampFanCurve(uint32_t (&temperatures)[5], uint8_t start);
void CopyFanPresetCurve(uint32_t fanId, uint32_t variant);
// The curve holds five temperatures, then five duties.
void ApplyFanSettings(uint32_t fanId, uint32_t mode, const uint32_t (&curve)[10], uint32_t variant, uint8_t fanOff);

// The fan's current block (what other drivers read), by list position; null beyond the fans.
FAN_PRESET_BLOCK* CurrentFanBlock(size_t fan);
// One of the fan's two preset blocks.
FAN_PRESET_BLOCK* FanPresetBlock(size_t fan, uint32_t variant);
// The list position of a fan id, or FanCount.
size_t FanIndexOf(uint32_t fanId);
