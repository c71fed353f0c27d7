// The key-code input protocol on the console-input handle, over the firmware's own extended text input, for the
// POST keys and the text dialogs of the setup driver.
#pragma once

namespace board {

void InstallKeyCodeInput();

} // namespace board
