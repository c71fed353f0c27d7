// The board's security state, a data interface. Byte 0 clear or byte 69 equal to 1 asks for the POST password
// prompt; what else the bytes mean is the board's.
#pragma once

#include "uefi/base.h"

struct BOARD_SECURITY_STATE_PROTOCOL {
    static constexpr EFI_GUID Guid = "0302CB4F-AF05-4A16-99A9-31ADCF870890"_guid;

    uint8_t skipPromptState; // 0: prompt
    uint8_t reserved[68];
    uint8_t forcePrompt; // 1: prompt
};
static_assert(offsetof(BOARD_SECURITY_STATE_PROTOCOL, forcePrompt) == 69);
