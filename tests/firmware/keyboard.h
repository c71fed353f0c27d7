// The console's keyboard. A read that finds no key takes a millisecond, which paces the driver's polling loops.
#pragma once

#include "uefi/simple_text_input_ex.h"

#include <string_view>

namespace sim {

void InstallKeyboard();
// The board's key-code input on the console-input handle, over the same queue.
void InstallKeyCodeInput();

// Queue a key; `shift` is a set of the EFI_..._PRESSED bits.
void PressKey(uint16_t scanCode, uint32_t shift = 0);
void PressKey(char16_t character, uint32_t shift = 0);

// From now on every key record also carries the exposed-state bit, as the stock firmware's keyboard reports once
// the graphical setup runs.
void ExposeKeyState(bool exposed);

size_t QueuedKeyCount();

// Presses each key and lets the started code run until it has read the key and had time to act on it.
void Tap(uint16_t scanCode, uint32_t shift = 0);
void Tap(char16_t character, uint32_t shift = 0);
void Type(std::u16string_view text);

} // namespace sim
