// The board's own way to boot an option when a single boot is asked for: the option that "BootCurrent" names, from
// its path as it stands, with its optional data.
#pragma once

namespace board {

void InstallSingleBootLaunch();

} // namespace board
