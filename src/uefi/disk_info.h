// What a storage driver knows of a disk: the identify data of ATA disks and where the disk sits on its controller.
#pragma once

#include "uefi/base.h"

struct EFI_DISK_INFO_PROTOCOL {
    static constexpr EFI_GUID Guid = "D432A67F-14DC-484B-B3BB-3F0291849327"_guid;

    EFI_GUID Interface;
    EFI_STATUS (*Inquiry)(EFI_DISK_INFO_PROTOCOL*, void* data, uint32_t* size);
    EFI_STATUS (*Identify)(EFI_DISK_INFO_PROTOCOL*, void* data, uint32_t* size);
    EFI_STATUS (*SenseData)(EFI_DISK_INFO_PROTOCOL*, void* data, uint32_t* size, uint8_t* count);
    EFI_STATUS (*WhichIde)(EFI_DISK_INFO_PROTOCOL*, uint32_t* channel, uint32_t* device);
};
static_assert(offsetof(EFI_DISK_INFO_PROTOCOL, WhichIde) == 40);
