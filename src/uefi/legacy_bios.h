// The compatibility support's boot services, on platforms that still boot BIOS devices.
#pragma once

#include "uefi/device_path.h"

// One device of the BBS table.
struct [[gnu::packed]] BBS_TABLE {
    uint16_t BootPriority;
    uint32_t Bus;
    uint32_t Device;
    uint32_t Function;
    uint8_t Class;
    uint8_t SubClass;
    uint16_t MfgStringOffset;
    uint16_t MfgStringSegment;
    uint16_t DeviceType;
    uint16_t StatusFlags;
    uint16_t BootHandlerOffset;
    uint16_t BootHandlerSegment;
    uint16_t DescStringOffset;
    uint16_t DescStringSegment;
    uint32_t InitPerReserved;
    uint32_t AdditionalIrq13Handler;
    uint32_t AdditionalIrq18Handler;
    uint32_t AdditionalIrq19Handler;
    uint32_t AdditionalIrq40Handler;
    uint8_t AssignedDriveNumber;
    uint32_t AdditionalIrq41Handler;
    uint32_t AdditionalIrq46Handler;
    uint64_t IBV1; // the device's handle
};
static_assert(sizeof(BBS_TABLE) == 69 && offsetof(BBS_TABLE, DescStringOffset) == 28 &&
              offsetof(BBS_TABLE, AssignedDriveNumber) == 52 && offsetof(BBS_TABLE, IBV1) == 61);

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
