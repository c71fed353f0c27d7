// The processor's marketing name.
#pragma once

#include "uefi/base.h"

struct CPU_NAME_RECORD {
    uint64_t Reserved[2];
    const char* Name; // 8-bit text
};

struct CPU_NAME_PROTOCOL {
    static constexpr EFI_GUID Guid = "F109F361-370C-4D9C-B1AB-7CA2D4C8B3FF"_guid;

    EFI_STATUS (*GetName)(CPU_NAME_PROTOCOL* self, uint64_t reserved, CPU_NAME_RECORD** record);
};
