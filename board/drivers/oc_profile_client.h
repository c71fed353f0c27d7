// The board's overclocking profiles: the tuning settings as a .CMO file of the board's own layout, which the
// setup's profile page saves to a USB drive and hands back to be checked and applied.
#pragma once

#include "uefi/base.h"

namespace board {

// Operation 0 applies the bytes given: 0, or -1 damaged, -2 another board, -3 another processor family.
// Operation 1 gives a new profile of the current settings.
uint64_t HandleOcProfile(uint64_t operation, uint64_t* size, void** buffer);
// Opens the setup's profile page for this board.
EFI_STATUS LaunchBoardOcProfile();

} // namespace board
