// The compatibility support's boot services, on platforms that still boot BIOS devices.
#pragma once

#include "uefi/device_path.h"

// One device of the BBS table. Only the fields that the boot manager reads are named.
struct [[gnu::packed]] BBS_TABLE {
    uint16_t BootPriority;
    uint8_t reserved2[19];
    uint16_t DescStringOffset;
    uint16_t DescStringSegment;
    uint8_t reserved25[36];
    uint64_t IBV1; // the device's handle
};
static_assert(sizeof(BBS_TABLE) == 69 && offsetof(BBS_TABLE, IBV1) == 61);

enum : uint16_t {
    BBS_DO_NOT_BOOT_FROM = 0xFFFC,
    BBS_LOWEST_PRIORITY = 0xFFFD,
    BBS_UNPRIORITIZED_ENTRY = 0xFFFE,
    BBS_IGNORE_ENTRY = 0xFFFF,
};

struct EFI_LEGACY_BIOS_PROTOCOL {
    static constexpr EFI_GUID Guid = "DB9A1E3D-45CB-4ABB-853B-E5387FDB2E2D"_guid;

    void* Int86;
    void* FarCall86;
    void* CheckPciRom;
    void* InstallPciRom;
    EFI_STATUS(*LegacyBoot)
    (EFI_LEGACY_BIOS_PROTOCOL*, const EFI_DEVICE_PATH_PROTOCOL* bootOption, uint32_t loadOptionsSize,
     void* loadOptions);
    void* UpdateKeyboardLedStatus;
    EFI_STATUS(*GetBbsInfo)
    (EFI_LEGACY_BIOS_PROTOCOL*, uint16_t* hddCount, void** hddInfo, uint16_t* bbsCount, BBS_TABLE** bbsTable);
};
