// Copies blocks into the legacy BIOS region, for operating systems that look for tables there.
#pragma once

#include "uefi/base.h"

struct BOARD_LEGACY_COPY_PROTOCOL {
    static constexpr EFI_GUID Guid = "01FA319E-C36C-4F19-9D9D-D0290DBEE928"_guid;

    struct Placed {
        uint64_t address;
        uint64_t size;
    };

    void* Reserved0;
    EFI_STATUS (*Copy)(const void* source, size_t alignment, size_t size, Placed* placed);
};
