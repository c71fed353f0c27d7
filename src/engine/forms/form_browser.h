// The engine as the platform's forms browser: other drivers show their form sets in the graphical setup through
// SendForm, and a driver whose config-access callback runs reads and changes the engine's copy of its variables
// through BrowserCallback.
#pragma once

#include "uefi/form_browser.h"

extern const EFI_FORM_BROWSER2_PROTOCOL FormBrowser;

// Takes away a browser that another driver installed, then installs ours on the handle.
EFI_STATUS InstallFormBrowser(EFI_HANDLE handle);
void UninstallFormBrowser(EFI_HANDLE handle);
void RemoveOtherFormBrowser();
