// Tells a board driver that an EFI boot starts, and that the image returned.
#pragma once

#include "uefi/base.h"

struct BOARD_BOOT_NOTIFY_PROTOCOL {
    static constexpr EFI_GUID Guid = "A33319B5-8EE1-45E0-8C9F-809F5B0902CC"_guid;

    EFI_STATUS (*BeforeBoot)();
    EFI_STATUS (*AfterBoot)();
};
