// What the board knows of its TPM, as a data interface; setup shows it on the trusted-computing page.
#pragma once

#include "uefi/base.h"

struct BOARD_TPM_INFO_PROTOCOL {
    static constexpr EFI_GUID Guid = "BB6CBEFF-E072-40D2-A6EB-BAB75BDE87E7"_guid;

    uint8_t bytes[24];
    uint32_t banks; // bits 0 to 4 are shown
};
static_assert(offsetof(BOARD_TPM_INFO_PROTOCOL, banks) == 24);
