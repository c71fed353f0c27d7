// Console control, which the stock firmware lacks: the setup driver waits for it before it draws the POST screen,
// and asks it to switch between the text screen and the logo screen.
#pragma once

namespace board {

void InstallConsoleControl();

} // namespace board
