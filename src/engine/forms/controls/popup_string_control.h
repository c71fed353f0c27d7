// The message box as a control: a framed window with a title, the message, and a row of buttons or none.
#pragma once

#include "common/text.h"
#include "engine/forms/controls/label_control.h"

struct POPUP_STRING_CONTROL : LABEL_CONTROL {
    char16_t* message;  // owned
    uint8_t buttonMode; // low nibble: the buttons; high nibble: the message's alignment
    uint8_t selected;
    uint8_t boxType;        // chooses the colours
    EFI_STRING_ID* buttons; // owned; the caller's button texts in list mode
    uint16_t buttonCount;
    uint16_t messageLines;
};

struct POPUP_STRING_METHOD_TABLE : CONTROL_METHOD_TABLE {
    EFI_STATUS (*SetButtonMode)(UI_OBJECT* popup, uint8_t mode);
};

extern POPUP_STRING_METHOD_TABLE PopupStringMethods;

// The record of a box: its question op is a box text record (title and message string ids).
EFI_STATUS ConstructPopupString(UI_OBJECT** object);

// For the box runners: the footer, and the caller's buttons.
EFI_STATUS SetPopupFooter(POPUP_STRING_CONTROL& popup, WideView footer);
EFI_STATUS SetPopupButtons(POPUP_STRING_CONTROL& popup, const EFI_STRING_ID* buttons, uint16_t count);
