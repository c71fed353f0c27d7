// One-of and check-box questions on a text-mode page: the chosen option's text in square brackets, changed with
// '+' and '-'. A value that matches no option is repaired in the cache when the control paints.
#pragma once

#include "engine/forms/controls/ui_object.h"

struct CONTROL_OPTION {
    EFI_STRING_ID text;
    uint64_t value;
};

struct ONE_OF_CONTROL : CONTROL_OBJECT {
    EFI_STRING_ID prompt;
    uint8_t promptFocused;
    uint8_t promptUnfocused;
    uint16_t valueColumn;
    uint8_t valueForeground;
    uint8_t valueBackground;
    uint8_t valueUnfocused;
    UI_OBJECT* popup; // an open list of the options; null when closed
    uint8_t popupFinished;
    EFI_HII_HANDLE optionStrings; // the program's own for a check box
    uint16_t selection;           // into the options; meaningless while there are none
    uint16_t optionCount;
    uint8_t interactive;
    EFI_QUESTION_ID question;
    CONTROL_OPTION* options; // owned
    uint8_t refreshCountdown;
};

extern CONTROL_METHOD_TABLE OneOfControlMethods;

EFI_STATUS ConstructOneOf(UI_OBJECT** object);

// Takes the options that are not suppressed now; the array follows their count.
EFI_STATUS RebuildOneOfOptions(ONE_OF_CONTROL& control);

// Selects the option of the stored value; a value that matches none is replaced in the cache by the default, or by
// the smallest option.
void SelectOptionFromValue(ONE_OF_CONTROL& control);
