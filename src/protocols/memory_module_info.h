// What the serial presence detect of a memory slot tells.
#pragma once

#include "uefi/base.h"

struct MEMORY_MODULE_RECORD {
    char16_t Name[52]; // UCS-2, zero-terminated within the field when shorter
    uint64_t SizeMb;
    uint64_t SpeedMhz;
    uint8_t Reserved[760];
};
static_assert(sizeof(MEMORY_MODULE_RECORD) == 880 && offsetof(MEMORY_MODULE_RECORD, SizeMb) == 104 &&
              offsetof(MEMORY_MODULE_RECORD, SpeedMhz) == 112);

struct MEMORY_MODULE_INFO_PROTOCOL {
    static constexpr EFI_GUID Guid = "2B1A35EE-E799-40B4-A7BB-B3EA3535D1C7"_guid;

    // EFI_NOT_FOUND for an empty slot.
    EFI_STATUS (*GetModule)(uint8_t slot, MEMORY_MODULE_RECORD* record);
};
