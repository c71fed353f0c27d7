// The record of a fan's curves that the fan page hands to the curve widgets: four preset curves and the saved
// manual curve, five points each, in chart pixels (y grows downward).
#pragma once

#include "toolkit/widgets/layout_attribute.h"

#include <cmath>
#include <cstdint>

struct FAN_CURVE_POINTS {
    int32_t x[5];
    int32_t y[5];
};

struct FAN_CURVE_BLOCK {
    uint32_t kept0;
    uint32_t presetIndex;
    uint32_t keptValue;
    uint8_t byte12;
    uint8_t zeroDutyStart;
    uint16_t reserved14;
    FAN_CURVE_POINTS slots[5]; // slot 4 is the saved manual curve
    uint8_t reserved216[8];
};
static_assert(sizeof(FAN_CURVE_BLOCK) == 224);

// The slot of a mode or preset index: 0 -> 0, 1 -> 2, 2 -> 1, 3 -> 4 (manual), 4 -> 3; nothing for other values.
constexpr int32_t FanCurveSlot(uint32_t mode)
{
    constexpr int32_t slots[] = {0, 2, 1, 4, 3};
    return mode < 5 ? slots[mode] : -1;
}

constexpr uint32_t ManualMode = 3;

// The chart's size in pixels, which the temperatures and duties are measured against.
constexpr int32_t FanChartWidth = 495;
constexpr int32_t FanChartHeight = 246;

// Degrees Celsius at an x of the chart, duty percent at a y, and back.
inline int32_t FanTemperature(int32_t x)
{
    return static_cast<int32_t>(std::lround(x * 100.0 / FanChartWidth));
}
inline int32_t FanDuty(int32_t y)
{
    return static_cast<int32_t>(std::lround((FanChartHeight - y) * 100.0 / FanChartHeight));
}
inline int32_t FanTemperatureX(int32_t degrees)
{
    return static_cast<int32_t>(std::lround(degrees * FanChartWidth / 100.0));
}

// Attributes 361 and 387 carry a pointer to their record: the value is the pointer's bytes.
template <typename Record>
const Record* AttributeRecord(const LAYOUT_ATTRIBUTE& node)
{
    const Record* record = nullptr;
    // NOLINTBEGIN(bugprone-sizeof-expression): the value is the pointer itself
    if (node.length >= sizeof(record))
        std::memcpy(&record, node.value, sizeof(record));
    // NOLINTEND(bugprone-sizeof-expression)
    return record;
}
