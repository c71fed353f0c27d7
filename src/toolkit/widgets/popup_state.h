// What a popup list tells the dialog that runs it: while a dialog's modal loop runs, choosing a row ends the loop
// and leaves the row's index here instead of calling the list's item callback.
#pragma once

#include <cstdint>

extern uint8_t ModalDialogActive;
extern uint16_t PopupListChoice;
extern uint8_t PopupListChosen;
