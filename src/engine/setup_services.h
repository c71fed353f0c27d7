// The setup services protocol, installed when the advanced setup opens.
#pragma once

#include "protocols/setup_services.h"

// What the front end does for the protocol; it fills the slots when it starts. An empty slot answers as a setup
// without a graphical front end would.
struct SetupServicesFrontEnd {
    uint64_t (*textInputFlags)() = nullptr;
    EFI_STATUS(*showEditBox)
    (EFI_HII_HANDLE handle, EFI_STRING_ID title, EFI_STRING_ID prompt, char16_t* buffer, uint64_t length) = nullptr;
    EFI_STATUS (*launchOcProfile)(void* profileHandler) = nullptr;
};
extern SetupServicesFrontEnd ServicesFrontEnd;

extern const SETUP_SERVICES_PROTOCOL SetupServices;

// The handler of HOOK_SETUP_ENTERED: installs the protocol once and wakes the drivers that wait for it.
void InstallSetupServices();
