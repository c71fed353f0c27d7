// The engine's one call up into the graphical setup, which the front end defines.
#pragma once

#include "uefi/base.h"

// Runs the graphical setup with POST_STATUS 4 or 6 already set. An error when setup cannot be shown at all, such as
// EFI_NOT_FOUND without graphics output or pointer; otherwise the status of the setup run.
EFI_STATUS EnterGraphicalSetup();
