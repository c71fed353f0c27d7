// The EDID of the display that a graphics output drives.
#pragma once

#include "uefi/base.h"

struct EFI_EDID_ACTIVE_PROTOCOL {
    static constexpr EFI_GUID Guid = "BD8C1056-9F36-44EC-92A8-A6337F817986"_guid;

    uint32_t SizeOfEdid;
    uint8_t* Edid;
};
