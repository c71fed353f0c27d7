// The fan page: the fans in a list, the selected fan's curve, and its five profiles. A profile reaches the fan
// controller at once; in Manual the three inner points of the curve are dragged and Apply programs them.
#pragma once

#include "frontend/page_tree.h"
#include "protocols/fan_preset.h"

extern PAGE_NODE* FanPageRoot;
extern PAGE_NODE* SelectedFanGraph;

// The chart of the fan graph, in design pixels.
constexpr int32_t FanChartDesignWidth = 495;
constexpr int32_t FanChartDesignHeight = 246;

// The chart's size on this screen: every position of a point is placed, drawn and read back in it.
struct FanChart {
    uint32_t width;
    uint32_t height;
};
FanChart ScreenFanChart();

// Temperatures (values 0-4) and duties (5-9) to chart pixels, and back; each step rounds half up.
void MapFanCurveToScreen(uint32_t (&values)[10], uint32_t width, uint32_t height);
void MapScreenToFanCurve(uint32_t (&values)[10], const FanChart& chart);
void MapFanCurveBlock(FAN_PRESET_BLOCK& block, const FanChart& chart);

void BuildFanPage();
void AddFanItems();
void OpenFanPage(PAGE_ITEM* item, void* value);
void SelectFan(uint32_t mode);
bool IsFanCurveChanged();
void ApplyEditedFanCurve();
PAGE_NODE* FindFanGraph(uint16_t key);

void OnFanItem(PAGE_ITEM* item, void* data);
void OnFanCurveChanged(PAGE_ITEM* item, void* data);
void OnFanModeButton(PAGE_ITEM* item, void* data);
void ReloadFanCurve(PAGE_ITEM* item, void* data);
void OnFanOffButton(PAGE_ITEM* item, void* data);
void RevertFanCurve(PAGE_ITEM* item, void* data);
void SaveFanCurve(PAGE_ITEM* item, void* data);
void OnApplyFanSettings(PAGE_ITEM* item, void* data);
void LeaveFanPage(PAGE_ITEM* item, void* data);
