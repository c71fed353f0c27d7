// The services of the DXE core, as far as they hand volumes to its dispatcher.
#pragma once

#include "uefi/base.h"

struct EFI_DXE_SERVICES {
    static constexpr EFI_GUID Guid = "05AD34BA-6F02-4214-952E-4DA0398E2BB9"_guid;

    EFI_TABLE_HEADER Hdr;
    void* MemoryAndIoSpaceServices[13];
    EFI_STATUS (*Dispatch)();
    void* Schedule;
    void* Trust;
    EFI_STATUS (*ProcessFirmwareVolume)(const void* volume, size_t size, EFI_HANDLE* handle);
};
