// The fan controller's bank-switched 8-bit registers. No member takes the interface.
#pragma once

#include "uefi/base.h"

struct HWM_REGISTER_PROTOCOL {
    static constexpr EFI_GUID Guid = "6903637D-EDB3-4B98-A0C3-D4AC7E878BC3"_guid;

    void* Reserved[4];
    EFI_STATUS (*ReadRegister)(uint8_t bank, uint8_t reg, uint8_t* value);
    EFI_STATUS (*WriteRegister)(uint8_t bank, uint8_t reg, uint8_t value);
};
static_assert(offsetof(HWM_REGISTER_PROTOCOL, ReadRegister) == 32 &&
              offsetof(HWM_REGISTER_PROTOCOL, WriteRegister) == 40);
