// The board's part in the boot options: what the stock firmware writes for itself goes, and every volume that holds
// a removable-media loader gets an option that names that file on that very partition.
#pragma once

namespace board {

void PrepareBootOptions();

} // namespace board
