// The board's item-control variable: which of the setup's board items this board shows, the POST prompt among them.
#pragma once

namespace board {

// Writes the board's choice when the variable is missing, so that a user's change lasts.
void SeedBoardItemControl();

} // namespace board
