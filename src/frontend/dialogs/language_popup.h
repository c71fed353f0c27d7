// The language popup: the languages of the language table in an option list under the frame's language button.
// A choice sets the setup language at once and the shown pages are redrawn in it.
#pragma once

#include "frontend/dialogs/dialog_host.h"

// The value of the language variable that the frame shows; a choice copies the new value here.
extern uint8_t CurrentLanguageValue[20];
extern PAGE_NODE* LanguagePopupRoot;

EFI_STATUS BuildLanguagePopup();
int ShowLanguagePopup();
void FreeLanguagePopup();
// data points at -1 when the list asks for its entries, else at the chosen entry's index.
int OnLanguageChosen(PAGE_ITEM* item, void* data);
