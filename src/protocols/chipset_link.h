// Which PCI Express root port leads to the chipset.
#pragma once

#include "uefi/base.h"

struct CHIPSET_LINK_RECORD {
    uint8_t Reserved[29];
    uint8_t RootPortIndex; // into the root port table; 0xFF when no port leads there
};

struct CHIPSET_LINK_PROTOCOL {
    static constexpr EFI_GUID Guid = "DB4A79AC-5BBB-4625-A69E-FEBF9D6D95EB"_guid;

    void* Reserved[3];
    const CHIPSET_LINK_RECORD* Link;
};
static_assert(offsetof(CHIPSET_LINK_PROTOCOL, Link) == 24 && offsetof(CHIPSET_LINK_RECORD, RootPortIndex) == 29);
