// The key-code input protocol on the console-input handle, over the firmware's own extended text input, for the
// POST keys and the text dialogs of the setup driver.
#pragma once

#include "uefi/simple_text_input.h"

namespace board {

void InstallKeyCodeInput();
// A key that a board driver types, such as the on-screen keypad: the next read gives it before the keyboard's.
void QueueKey(EFI_INPUT_KEY key);

} // namespace board
