// The date and time popup: the real-time clock as six fields that tick until the user starts editing, and Save,
// which writes the edited time to the clock.
#pragma once

#include "frontend/page_tree.h"

// The time the fields show and change; allocated on the first opening and kept.
extern EFI_TIME* EditedTime;
// 1 while the fields follow the clock, 0 once editing has begun.
extern uint8_t LiveClockUpdate;
extern PAGE_NODE* DateTimePopupRoot;

int ShowDateTimePopup();
EFI_STATUS BuildDateTimePage();
void FreeDateTimePage();
int OnDateTimeFieldFocus(PAGE_ITEM* item, void* flag);
int RefreshDateTimeClock(PAGE_ITEM* item, void* data);
int SaveDateTime();
// Cancel: the page below again, the clock untouched.
void RedisplayCurrentPage();

// What the six fields read and write: the field's part of the edited time, held to the popup's ranges.
uint16_t GetDateTimeField(ItemClass field);
void SetDateTimeField(ItemClass field, uint16_t value);
