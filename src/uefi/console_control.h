// The console-control protocol of EFI 1.10 firmware: whether the screen shows text or graphics, and the lock of
// console input.
#pragma once

#include "uefi/base.h"

enum EFI_CONSOLE_CONTROL_SCREEN_MODE : uint32_t {
    EfiConsoleControlScreenText,
    EfiConsoleControlScreenGraphics,
    EfiConsoleControlScreenMaxValue,
};

struct EFI_CONSOLE_CONTROL_PROTOCOL {
    static constexpr EFI_GUID Guid = "F42F7782-012E-4C12-9956-49F94304F721"_guid;

    EFI_STATUS(*GetMode)
    (EFI_CONSOLE_CONTROL_PROTOCOL*, EFI_CONSOLE_CONTROL_SCREEN_MODE* mode, bool* graphicsExists, bool* stdInLocked);
    EFI_STATUS (*SetMode)(EFI_CONSOLE_CONTROL_PROTOCOL*, EFI_CONSOLE_CONTROL_SCREEN_MODE mode);
    EFI_STATUS (*LockStdIn)(EFI_CONSOLE_CONTROL_PROTOCOL*, const char16_t* password);
};
