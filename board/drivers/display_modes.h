// The display's mode list as the graphical setup wants it: the stock firmware lists 1024 x 600 before 1024 x 768,
// and a caller that takes the first 1024-wide mode should get the 4:3 one. The board puts it first by wrapping the
// Graphics Output of each display, without changing any mode.
#pragma once

#include "uefi/graphics_output.h"

namespace board {

// Watches for displays and reorders the modes of each one that arrives.
void WatchDisplayModes();
// Puts the first 1024 x 768 mode of the display first, the others keeping their order; false when it has none.
bool PutPreferredModeFirst(EFI_GRAPHICS_OUTPUT_PROTOCOL& output);

} // namespace board
