// SetupDxe.efi.
#include "engine/startup.h"
#include "runtime/entry.h"

EFI_STATUS ImageMain(EFI_HANDLE image, EFI_SYSTEM_TABLE* system)
{
    return InitializeSetupEngine(image, system);
}
