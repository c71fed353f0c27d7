// The reference board: what a real board's firmware supplies around the setup driver, in the order of a boot.
#pragma once

#include "uefi/base.h"

namespace board {

// The parent of the images that the board starts, and the agent of the protocols that it opens.
extern EFI_HANDLE BoardImage;

// The log, and the stand-ins for firmware services. The board's volume cannot be read yet.
void StartPlatform(EFI_HANDLE image);

// The variables, forms and protocols that are there before the setup driver starts.
void StartDrivers();

// Connects the devices, brings up the consoles and hands the machine to the setup driver.
EFI_STATUS RunBootManager();

} // namespace board
