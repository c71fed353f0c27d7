// Devices that deliver a file without a file system.
#pragma once

#include "uefi/device_path.h"

struct EFI_LOAD_FILE_PROTOCOL {
    static constexpr EFI_GUID Guid = "56EC3091-954C-11D2-8E3F-00A0C969723B"_guid;

    EFI_STATUS(*LoadFile)
    (EFI_LOAD_FILE_PROTOCOL*, const EFI_DEVICE_PATH_PROTOCOL* file, bool bootPolicy, size_t* size, void* buffer);
};
