// Tells a board driver that the engine looks at the POST keys.
#pragma once

#include "uefi/base.h"

struct BOARD_POST_KEY_PROTOCOL {
    static constexpr EFI_GUID Guid = "C7D5F90C-142D-4378-9CEA-50999C883913"_guid;

    void* Reserved0;
    EFI_STATUS (*PostKeysRead)(BOARD_POST_KEY_PROTOCOL* This, size_t reserved);
};
