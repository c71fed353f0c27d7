// The hand-off blocks that the early boot phase leaves behind.
#pragma once

#include "uefi/base.h"

constexpr EFI_GUID EFI_HOB_LIST_GUID = "7739F24C-93D7-11D4-9A3A-0090273FC14D"_guid;

enum : uint16_t {
    EFI_HOB_TYPE_HANDOFF = 0x0001,
    EFI_HOB_TYPE_UEFI_CAPSULE = 0x000B,
    EFI_HOB_TYPE_END_OF_HOB_LIST = 0xFFFF,
};
enum EFI_BOOT_MODE : uint32_t {
    BOOT_WITH_FULL_CONFIGURATION = 0,
    BOOT_ON_FLASH_UPDATE = 18,
    BOOT_IN_RECOVERY_MODE = 32,
};

struct EFI_HOB_GENERIC_HEADER {
    uint16_t HobType;
    uint16_t HobLength;
    uint32_t Reserved;
};

struct EFI_HOB_HANDOFF_INFO_TABLE {
    EFI_HOB_GENERIC_HEADER Header;
    uint32_t Version;
    EFI_BOOT_MODE BootMode;
    EFI_PHYSICAL_ADDRESS MemoryTop;
    EFI_PHYSICAL_ADDRESS MemoryBottom;
    EFI_PHYSICAL_ADDRESS FreeMemoryTop;
    EFI_PHYSICAL_ADDRESS FreeMemoryBottom;
    EFI_PHYSICAL_ADDRESS EndOfHobList;
};

struct EFI_HOB_UEFI_CAPSULE {
    EFI_HOB_GENERIC_HEADER Header;
    EFI_PHYSICAL_ADDRESS BaseAddress;
    uint64_t Length;
};
