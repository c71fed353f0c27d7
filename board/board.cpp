#include "board/board.h"

#include "board/drivers/setup_forms.h"
#include "board/platform/board_items.h"
#include "board/platform/console_control.h"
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
    InstallConsoleControl();
    SeedBoardItemControl();
    StartSetupForms();
}

EFI_STATUS RunBootManager()
{
    for (EFI_HANDLE handle : LocateAllHandles())
        BootServices->ConnectController(handle, nullptr, nullptr, true);
    PrintDebugMessage("Board: devices connected\n");
    return EFI_SUCCESS;
}

} // namespace board
