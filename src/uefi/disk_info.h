// What a disk's controller knows of it: its identify and inquiry data, and where it sits on an IDE or AHCI bus.
#pragma once

#include "uefi/base.h"

struct EFI_DISK_INFO_PROTOCOL {
    static constexpr EFI_GUID Guid = "D432A67F-14DC-484B-B3BB-3F0291849327"_guid;

    EFI_GUID Interface; // the kind of bus
    EFI_STATUS (*Inquiry)(EFI_DISK_INFO_PROTOCOL*, void* data, uint32_t* size);
    EFI_STATUS (*Identify)(EFI_DISK_INFO_PROTOCOL*, void* data, uint32_t* size);
    EFI_STATUS (*SenseData)(EFI_DISK_INFO_PROTOCOL*, void* data, uint32_t* size, uint8_t* count);
    // On AHCI the channel is the port and the device the port-multiplier port.
    EFI_STATUS (*WhichIde)(EFI_DISK_INFO_PROTOCOL*, uint32_t* channel, uint32_t* device);
};
