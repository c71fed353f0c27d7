// Date and time questions on a text-mode page: three fields between brackets, a field cursor moved with Tab and
// Shift+Tab, '+' and '-' on the current field, and typed digits that are written when the cursor leaves the field.
// The value goes straight to the question's storage, so a date kept in the real-time clock changes the clock.
#pragma once

#include "engine/forms/controls/ui_object.h"
#include "uefi/runtime_services.h"

struct DATE_TIME_CONTROL : CONTROL_OBJECT {
    uint8_t valueColumn;
    uint8_t field; // time: 0 hour, 1 minute, 2 second; date: 0 month, 1 day, 2 year
    uint8_t baseForeground;
    uint8_t valueForeground;
    uint8_t promptFocused;
    uint8_t promptUnfocused;
    uint8_t fieldForeground;
    uint8_t fieldBackground;
    uint8_t refreshCountdown;
    EFI_TIME* time; // owned by the time control; the date reads storage at every use
};

using TIME_CONTROL = DATE_TIME_CONTROL;
using DATE_CONTROL = DATE_TIME_CONTROL;

extern CONTROL_METHOD_TABLE TimeControlMethods;
extern CONTROL_METHOD_TABLE DateControlMethods;

EFI_STATUS ConstructTime(UI_OBJECT** object);
EFI_STATUS ConstructDate(UI_OBJECT** object);

// 0 Sunday to 6 Saturday, for any stored date.
uint8_t GetDayOfWeek(const EFI_TIME& date);

void IncrementTimeField(DATE_TIME_CONTROL& control);
void DecrementTimeField(DATE_TIME_CONTROL& control);
void CommitTimeField(DATE_TIME_CONTROL& control);
void IncrementDateField(DATE_TIME_CONTROL& control);
void DecrementDateField(DATE_TIME_CONTROL& control);
void CommitDateField(DATE_TIME_CONTROL& control);
