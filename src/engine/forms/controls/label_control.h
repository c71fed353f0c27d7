// A framed window with a title: the frame of every box, menu and edit box. In separated mode the window is a title
// box, the body and a box of footer lines below it.
#pragma once

#include "common/text.h"
#include "engine/forms/controls/ui_object.h"

struct LABEL_CONTROL : CONTROL_OBJECT {
    char16_t* title; // owned
    uint8_t framed;  // set by LoadRecord
    uint8_t shadow;
    uint8_t secondShadow;
    uint8_t separated;
    char16_t* footer;   // owned; lines end at CR, LF or CR LF
    void* ownedData[2]; // for derived classes; freed with the label
};

extern CONTROL_METHOD_TABLE LabelControlMethods;

EFI_STATUS ConstructLabel(UI_OBJECT** object);

// Replaces the owned title or footer by a copy; an empty text leaves none.
EFI_STATUS SetLabelTitle(LABEL_CONTROL& label, WideView title);
EFI_STATUS SetLabelFooter(LABEL_CONTROL& label, WideView footer);

// Where the label's window lies once painted: its body, and above and below it the title and footer boxes of
// separated mode.
struct LABEL_PLACEMENT {
    int32_t left;
    int32_t top; // of the body
    int32_t width;
    int32_t height;   // of the body
    int32_t firstRow; // the title box's top, or the body's
    int32_t lastRow;  // the footer box's bottom, or the body's
};
LABEL_PLACEMENT PlaceLabel(LABEL_CONTROL& label);

// The text in at most `cells` columns; a longer one is cut and ends with "...".
WideString CutWithEllipsis(WideView text, int32_t cells);

// The lines of a text whose lines end at CR, LF or CR LF.
uint16_t CountTextLines(WideView text);
WideView TextLine(WideView text, uint16_t index);
