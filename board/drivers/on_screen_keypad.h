// The board's on-screen keypad: a small window that the setup floats over its pages while a number or a text is
// edited. It draws through the graphics output that the setup hands it, reads the pointer that the setup routes to
// it, and types the key under a click into the board's key input.
#pragma once

namespace board {

void InstallOnScreenKeypad();

} // namespace board
