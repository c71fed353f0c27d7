// The one-line controls of a text-mode page: the submenu (a link to another form, entered with Enter), the action
// item, the reset button that loads a default store, the select button whose Enter only notifies, and the text item
// with its two strings.
#pragma once

#include "engine/forms/controls/ui_object.h"

struct SUBMENU_CONTROL : CONTROL_OBJECT {
    uint8_t promptFocused;
    uint8_t promptUnfocused;
    uint8_t focusedBackground;
    uint8_t focusedForeground;
    uint8_t unfocusedBackground;
    uint8_t unfocusedForeground;
    uint8_t valueColumn;
    uint8_t refreshCountdown;
};

// The action item, the reset button and the select button.
struct BUTTON_CONTROL : CONTROL_OBJECT {
    uint8_t focusedForeground;
    uint8_t focusedBackground;
    uint8_t refreshCountdown; // the action item's
};
using ACTION_CONTROL = BUTTON_CONTROL;
using RESET_BUTTON_CONTROL = BUTTON_CONTROL;
using SELECT_BUTTON_CONTROL = BUTTON_CONTROL;

struct TEXT_CONTROL : CONTROL_OBJECT {
    char16_t* prompt; // owned
    uint16_t valueColumn;
    char16_t* second; // owned
    uint8_t refreshCountdown;
};

struct TEXT_METHOD_TABLE : CONTROL_METHOD_TABLE {
    // Each text given replaces the kept copy.
    EFI_STATUS (*SetTexts)(UI_OBJECT* control, const char16_t* prompt, const char16_t* second);
};

extern CONTROL_METHOD_TABLE SubmenuControlMethods;
extern CONTROL_METHOD_TABLE ActionControlMethods;
extern CONTROL_METHOD_TABLE ResetButtonControlMethods;
extern CONTROL_METHOD_TABLE SelectButtonControlMethods;
extern TEXT_METHOD_TABLE TextControlMethods;
