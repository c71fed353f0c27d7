#include "board/board.h"

#include "board/drivers/display_modes.h"
#include "board/drivers/image_resources.h"
#include "board/drivers/pointer_service.h"
#include "board/drivers/setup_forms.h"
#include "board/platform/status_log.h"
#include "board/platform/wrapped_service.h"
#include "common/debug.h"
#include "common/services.h"

namespace board {

EFI_HANDLE BoardImage;

void StartPlatform(EFI_HANDLE image)
{
    BoardImage = image;
    UnwrapServicesAtExitBoot();
    StartStatusLog();
    PrintDebugMessage("Board: started\n");
}

void StartDrivers()
{
    StartSetupForms();
    InstallImageResources();
    InstallPointerService();
    WatchDisplayModes();
}

EFI_STATUS RunBootManager()
{
    for (EFI_HANDLE handle : LocateAllHandles())
        BootServices->ConnectController(handle, nullptr, nullptr, true);
    PrintDebugMessage("Board: devices connected\n");
    return EFI_SUCCESS;
}

} // namespace board
