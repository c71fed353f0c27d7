// A reset that a board driver asks for, done as soon as the POST screen is drawn.
#pragma once

#include "uefi/base.h"

struct BOARD_RESET_REQUEST_PROTOCOL {
    static constexpr EFI_GUID Guid = "6CECD5BB-28B5-479A-9532-699B9A0912DE"_guid;

    uint8_t pending;
    uint8_t resetType; // as ResetSystem takes it
};
