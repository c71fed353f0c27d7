// One byte of the board's platform registers.
#pragma once

#include "uefi/base.h"

struct BOARD_PLATFORM_REGISTER_PROTOCOL {
    static constexpr EFI_GUID Guid = "9851740C-22E0-440D-9090-EF2D71C251C9"_guid;

    void* Reserved0;
    EFI_STATUS (*Read)(BOARD_PLATFORM_REGISTER_PROTOCOL* This, uint16_t index, uint8_t* value);
};
