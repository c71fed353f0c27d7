// The simple mode: one screen of cards with the system's information, live temperatures and voltages, memory and
// storage, the memory profile, the fans with a preview of the processor fan's curve, the tuning mode, the boot
// priority and the buttons that save, load defaults or go back to the advanced mode.
#pragma once

#include "frontend/page_tree.h"

// The page's root, once built (kept with the widget events).
extern PAGE_NODE* SimpleModeRoot;
extern PAGE_NODE* SimpleFaqPopupRoot;
// The boot order as the user dragged it here, and its size in bytes; null when nothing was dragged.
extern uint16_t* EditedBootOrder;
extern size_t EditedBootOrderSize;
// The last fan speeds, by information id 16 to 21.
extern uint64_t FanSpeeds[22];

void SetupSimpleModePage();
void BuildSimpleModePage();
void BuildSimplePopupPage();
void BuildSimpleInfoList();
void OpenSimpleModePage();
// After the defaults were loaded while the page is shown: its tuning mode, profile and boot items from them.
void ReloadSimpleModePage();
void LeaveSimpleModePage(PAGE_ITEM* item, void* data);
// F7 on the advanced frame, and its mode button.
void OnSimpleModeButton(PAGE_ITEM* item, void* data);

void MapFanPreviewCurves();
void ShowFanPreview();
void ShowSimpleBusyIcons(bool run);
void BuildSimpleBootItems();
// Writes the dragged order over the cached "BootOrder" and lets it go; a discard lets it go unwritten.
void SaveSimpleBootOrder();
void DiscardSimpleBootOrder();
void OnSimpleInfoItem(PAGE_ITEM* item);
void OnSimpleIconFrame(uint64_t steps);

// The tuning mode and memory profile sections.
void ShowTuningMode();
void ShowStatusItem(bool reset);
