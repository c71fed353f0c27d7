/*
 * Brings the board up in three calls that build on one another. The first keeps the image handle
 * and starts the log, the second puts forms, devices and drivers in place, and the third connects
 * the devices and hands control to the POST manager. The third call returns the status of the POST
 * flow, or EFI_NOT_FOUND when there is no POST manager to run it.
 */
#include "board/board.h"

#include "board/devices/board_devices.h"
#include "board/drivers/display_modes.h"
#include "board/drivers/form_sender.h"
#include "board/drivers/health_driver.h"
#include "board/drivers/image_resources.h"
#include "board/drivers/ip4_config.h"
#include "board/drivers/on_screen_keypad.h"
#include "board/drivers/pointer_service.h"
#include "board/drivers/pppoe_carrier.h"
#include "board/drivers/secure_drive.h"
#include "board/drivers/setup_forms.h"
#include "board/platform/board_items.h"
#include "board/platform/boot_options.h"
#include "board/platform/console_control.h"
#include "board/platform/key_code_input.h"
#include "board/platform/single_boot.h"
#include "board/platform/staged_boot.h"
#include "board/platform/status_log.h"
#include "board/platform/wrapped_service.h"
#include "board/update/firmware_info.h"
#include "common/debug.h"
#include "common/services.h"
#include "protocols/post_manager.h"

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
    // Works on the package lists of the setup forms, so those are started first.
    ShowFirmwareFactsInForms(SetupFormsPackageLists());
    InstallConsoleControl();
    InstallBoardDevices();
    SeedBoardItemControl();
    InstallImageResources();
    InstallPointerService();
    InstallSingleBootLaunch();
    // Set up before RunBootManager connects the controllers, so that a display whose protocol
    // appears during that connection is noticed too.
    WatchDisplayModes();
    InstallPppoeCarrier();
    InstallIp4ConfigStandIn();
    InstallOnScreenKeypad();
    InstallSecureDrive();
    InstallHealthDriver();
}

EFI_STATUS RunBootManager()
{
    // The last argument makes the connection recursive: child controllers created on the way,
    // which this list of handles may lack, are connected as well.
    for (EFI_HANDLE handle : LocateAllHandles())
        BootServices->ConnectController(handle, nullptr, nullptr, true);
    PrintDebugMessage("Board: devices connected\n");
    EnterStagedBoot();
    CountHealthDrivers();
    InstallKeyCodeInput();
    PrepareBootOptions();

    // The setup driver takes over from here: POST keys, setup, and the boot of an option.
    auto* postManager = LocateProtocol<POST_MANAGER_PROTOCOL>();
    if (!postManager) {
        PrintDebugMessage("Board: no POST manager\n");
        return EFI_NOT_FOUND;
    }
    RunFormSender();
    PrintDebugMessage("Board: running the POST flow\n");
    const EFI_STATUS status = postManager->RunPostFlow();
    PrintDebugMessage("Board: the POST flow returned %r\n", status);
    return status;
}

} // namespace board
