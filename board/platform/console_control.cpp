#include "board/platform/console_control.h"

#include "common/debug.h"
#include "common/services.h"
#include "common/text.h"
#include "uefi/console_control.h"
#include "uefi/graphics_output.h"

namespace board {
namespace {

// The graphics console of the firmware draws text and pictures alike, so a mode is only remembered.
EFI_CONSOLE_CONTROL_SCREEN_MODE ScreenMode = EfiConsoleControlScreenText;
bool InputLocked;
char16_t LockPassword[64];

EFI_STATUS GetMode(EFI_CONSOLE_CONTROL_PROTOCOL*, EFI_CONSOLE_CONTROL_SCREEN_MODE* mode, bool* graphicsExists,
                   bool* stdInLocked)
{
    if (!mode)
        return EFI_INVALID_PARAMETER;
    *mode = ScreenMode;
    if (graphicsExists)
        *graphicsExists = !LocateHandles(EFI_GRAPHICS_OUTPUT_PROTOCOL::Guid).empty();
    if (stdInLocked)
        *stdInLocked = InputLocked;
    return EFI_SUCCESS;
}

EFI_STATUS SetMode(EFI_CONSOLE_CONTROL_PROTOCOL*, EFI_CONSOLE_CONTROL_SCREEN_MODE mode)
{
    if (mode >= EfiConsoleControlScreenMaxValue)
        return EFI_INVALID_PARAMETER;
    ScreenMode = mode;
    return EFI_SUCCESS;
}

// Locks input with a password; only the same password unlocks it.
EFI_STATUS LockStdIn(EFI_CONSOLE_CONTROL_PROTOCOL*, const char16_t* password)
{
    const WideView given = ViewOf(password);
    if (!InputLocked) {
        CopyText(LockPassword, given);
        InputLocked = true;
        return EFI_SUCCESS;
    }
    if (given != ViewOf(LockPassword))
        return EFI_ACCESS_DENIED;
    WipeMemory(LockPassword, sizeof(LockPassword));
    InputLocked = false;
    return EFI_SUCCESS;
}

EFI_CONSOLE_CONTROL_PROTOCOL ConsoleControl{GetMode, SetMode, LockStdIn};

} // namespace

void InstallConsoleControl()
{
    if (LocateProtocol<EFI_CONSOLE_CONTROL_PROTOCOL>())
        return;
    const EFI_STATUS status = InstallProtocolOnNewHandle(EFI_CONSOLE_CONTROL_PROTOCOL::Guid, &ConsoleControl);
    PrintDebugMessage("Board: console control: %r\n", status);
}

} // namespace board
