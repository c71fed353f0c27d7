// A window in which a line or a few lines of text are typed: the field of the text-entry dialog and the box in which
// string and password questions are edited. Its loop answers 0 when the text was entered and 1 when Esc left it.
#pragma once

#include "common/text.h"
#include "engine/forms/controls/control_classes.h"
#include "engine/forms/controls/label_control.h"
#include "engine/text/text_screen.h"

struct EDIT_BOX_CONTROL : LABEL_CONTROL {
    TEXT_SCREEN_BUFFER* savedScreen; // taken at LoadRecord, put back at Release
    uint8_t maskMode;                // 1: every character shows as the mask character
    uint16_t linesShown;
    char16_t* blankLine; // width - 2 spaces
    uint16_t maximumLength;
    char16_t* text;      // room for textRoom characters and the terminator
    char16_t* savedText; // the text before the first change, for Esc
    char16_t maskCharacter;
    uint16_t textRoom;
    uint16_t cursorColumn; // after the typed text, where the console cursor goes
    uint16_t cursorRow;
};

struct EDIT_BOX_METHOD_TABLE : CONTROL_METHOD_TABLE {
    EFI_STATUS (*SetMaskMode)(UI_OBJECT* box, uint8_t mode);
    // Null sets the empty text.
    EFI_STATUS (*SetText)(UI_OBJECT* box, const char16_t* text);
};

extern EDIT_BOX_METHOD_TABLE EditBoxMethods;

EFI_STATUS ConstructEditBox(UI_OBJECT** object);

// Runs a loaded edit box until its text is entered (0) or Esc leaves it (1), with the console cursor after the text.
uint8_t RunEditBoxLoop(UI_OBJECT* box);

// Asks for a text in an edit box over a copy of `questionOp` whose prompt is `prompt`. `text` is the text to start
// with and, once entered, the text typed. EFI_UNSUPPORTED (passwords) or the status of loading (strings) when Esc
// left the box.
EFI_STATUS RunPasswordEditBox(const SETUP_CONTROL_RECORD& control, EFI_STRING_ID prompt, WideString& text);
EFI_STATUS RunStringEditBox(const SETUP_CONTROL_RECORD& control, EFI_STRING_ID prompt, WideString& text,
                            bool* entered = nullptr);
