// Byte access to the platform's configuration registers.
#pragma once

#include "uefi/base.h"

// The register whose low nibble names the platform variant and whose bit 7 is its flag.
constexpr uint16_t PlatformVariantRegister = 0x83B0;

struct PLATFORM_REGISTER_PROTOCOL {
    static constexpr EFI_GUID Guid = "9851740C-22E0-440D-9090-EF2D71C251C9"_guid;

    EFI_STATUS (*ReadByte)(uint16_t reg, uint8_t* value);
};
