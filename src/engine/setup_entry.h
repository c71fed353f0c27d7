// The engine's calls up into the graphical setup, which the front end defines.
#pragma once

#include "uefi/base.h"

// Runs the graphical setup with POST_STATUS 4 or 6 already set. An error when setup cannot be shown at all, such as
// EFI_NOT_FOUND without graphics output or pointer; otherwise the status of the setup run.
EFI_STATUS EnterGraphicalSetup();

// Once per boot, before a boot menu or setup is shown: the setup-entry signal, HOOK_ENTER_SETUP and its status code.
void PrepareSetupEntry();

// Sets the display mode that the monitor prefers, for the POST screen; the front end defines it.
void SelectEdidPreferredMode();

// Programs the fan controller from the stored fan settings, as the fan page last applied them, so that the fans follow
// the saved curves from the start of every boot; nothing is written to the settings. The front end defines it.
void ApplyStoredFanSettings();
