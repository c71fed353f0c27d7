// The curves of the board's two controllable fans, as other drivers read them: one block per fan, processor fan
// first. The front end installs the pair anew, on a handle of its own, each time it rebuilds the curves.
#pragma once

#include "uefi/base.h"

// Fan ids; the same numbers index the fan speeds among the board values.
enum FanId : uint32_t {
    ProcessorFanId = 14,
    ChassisFanId = 15,
};

enum FanMode : uint32_t {
    FanStandard = 0,
    FanSilent = 1,
    FanTurbo = 2,
    FanManual = 3,
    FanFullSpeed = 4,
};

// The curve records of a block, in their stored order (which is not the order of the modes).
enum FanCurveIndex : uint32_t {
    StandardCurve = 0,
    TurboCurve = 1,
    SilentCurve = 2,
    FullSpeedCurve = 3,
    ManualCurve = 4,
};

// Five points: temperatures in degrees Celsius, then duties out of 255.
struct FAN_CURVE_RECORD {
    uint32_t Temperature[5];
    uint32_t Duty[5];
};
static_assert(sizeof(FAN_CURVE_RECORD) == 40);

struct FAN_PRESET_BLOCK {
    uint32_t FanId;
    uint32_t Mode;
    // 0 programs the controller with three points, any other value with two; 2 also means "no variant choice".
    uint32_t CurveForm;
    uint8_t FanOffAvailable;
    uint8_t FanOff;
    uint8_t Reserved[2];
    FAN_CURVE_RECORD Curves[5];
    uint32_t ManualStart;
    uint32_t MinimumDuty;
};
static_assert(sizeof(FAN_PRESET_BLOCK) == 224 && offsetof(FAN_PRESET_BLOCK, Curves) == 16 &&
              offsetof(FAN_PRESET_BLOCK, ManualStart) == 216 && offsetof(FAN_PRESET_BLOCK, MinimumDuty) == 220);

struct FAN_PRESET_PROTOCOL {
    static constexpr EFI_GUID Guid = "668A01C6-3A88-4C0A-9152-A1B83FB84196"_guid;

    FAN_PRESET_BLOCK Fans[2];
};
static_assert(sizeof(FAN_PRESET_PROTOCOL) == 448);

// Installed with no interface when the user asks the board to tune its fans.
constexpr EFI_GUID FAN_OPTIMIZE_REQUEST_GUID = "11E1E16E-6536-45B2-B4BD-1BD92C0516DC"_guid;
