// Numeric questions on a text-mode page, over the popup edit: an inline one-line text field that keeps the text of
// before an edit, so that the edit can be cancelled. A number shows in decimal, signed decimal or hexadecimal and
// takes typed digits, '+' and '-' steps and a range check.
#pragma once

#include "engine/forms/controls/ui_object.h"

struct POPUP_EDIT_CONTROL : CONTROL_OBJECT {
    char16_t* text;  // owned; maximum length + 1 characters
    char16_t* saved; // owned; the text before the current edit
    uint16_t valueColumn;
    uint16_t maximumLength;
    uint16_t fieldWidth;
    uint8_t promptFocused;
    uint8_t promptUnfocused;
    uint8_t editBackground;
    uint8_t editForeground;
    uint8_t valueForeground; // focused, not editing
    char16_t mask;           // '*' over a password op
};

struct NUMERIC_CONTROL : POPUP_EDIT_CONTROL {
    uint16_t valueWidth; // 1, 2, 4 or 8 bytes
    uint8_t base;        // a NumberBase
    uint64_t minimum;
    uint64_t maximum;
    uint64_t value;
    uint64_t step; // 0: no stepping
    uint8_t refreshCountdown;
};

extern CONTROL_METHOD_TABLE PopupEditControlMethods;
extern CONTROL_METHOD_TABLE NumericControlMethods;

EFI_STATUS ConstructNumeric(UI_OBJECT** object);

// Compared at the value's width, signed for a signed-decimal display.
bool IsOutOfRange(const NUMERIC_CONTROL& control, uint64_t value);
inline bool IsInRange(const NUMERIC_CONTROL& control, uint64_t value)
{
    return !IsOutOfRange(control, value);
}
void FormatNumericText(NUMERIC_CONTROL& control, uint64_t value);
// One step up or down; a step that would leave the range or the width changes nothing. True when it changed.
bool StepNumericValue(uint64_t& value, const NUMERIC_CONTROL& control, bool up);

// True when the string or password question holds a text.
bool IsStringValueSet(const CONTROL_OBJECT& control);
