// The message box as a control: a framed window with a title, the message, and a row of buttons, a progress bar or
// nothing.
#pragma once

#include "common/text.h"
#include "engine/forms/controls/label_control.h"
#include "engine/forms/controls/memo_control.h"
#include "engine/text/text_screen.h"

struct POPUP_STRING_CONTROL : LABEL_CONTROL {
    TEXT_SCREEN_BUFFER* savedScreen; // taken while the graphical setup runs, put back at Release
    MEMO_CONTROL* message;           // made by Construct
    uint8_t buttonMode;              // low nibble: the buttons; high nibble: the message's alignment
    uint8_t selected;
    uint8_t buttonWidths[2];
    uint8_t boxType;        // chooses the colours
    EFI_STRING_ID* buttons; // owned; the caller's button texts in list mode
    uint16_t buttonCount;
    uint64_t percentage; // of the progress bar
};

struct POPUP_STRING_METHOD_TABLE : CONTROL_METHOD_TABLE {
    EFI_STATUS (*SetButtonMode)(UI_OBJECT* popup, uint8_t mode);
};

extern POPUP_STRING_METHOD_TABLE PopupStringMethods;

// The record of a box: its question op is a box text record (title and message string ids).
EFI_STATUS ConstructPopupString(UI_OBJECT** object);

// For the box runners: the footer, the caller's buttons, and a new message for a box already loaded.
EFI_STATUS SetPopupFooter(POPUP_STRING_CONTROL& popup, WideView footer);
EFI_STATUS SetPopupButtons(POPUP_STRING_CONTROL& popup, const EFI_STRING_ID* buttons, uint16_t count);
void SetPopupMessage(POPUP_STRING_CONTROL& popup, EFI_STRING_ID message);

// The cells of a progress bar `width` cells wide: the largest count not above it that divides 100, 99 or 98.
uint16_t ProgressBarCells(int32_t width);
