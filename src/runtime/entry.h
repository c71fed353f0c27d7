// What the runtime asks of the image that it is linked into.
#pragma once

#include "uefi/system_table.h"

// Runs after the constructors, with the service tables kept. When it fails, the destructors run and the firmware
// unloads the image.
EFI_STATUS ImageMain(EFI_HANDLE image, EFI_SYSTEM_TABLE* system);
