// Start-up and teardown of the setup engine.
#pragma once

#include "uefi/hii.h"
#include "uefi/system_table.h"

// The program's own package list; null when it could not be registered.
extern EFI_HII_HANDLE ProgramHiiHandle;

// Gets ready, and draws nothing. After a failure nothing stays installed or registered, as the image is unloaded.
EFI_STATUS InitializeSetupEngine(EFI_HANDLE image, EFI_SYSTEM_TABLE* system);

// Drops the setup model and the variable cache, which can be built again. Returns `status`.
EFI_STATUS TearDownSetupEngine(EFI_STATUS status);
