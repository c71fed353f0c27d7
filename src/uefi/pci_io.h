// A PCI function as its bus driver presents it. Only the members that this driver calls are typed.
#pragma once

#include "uefi/base.h"

struct EFI_PCI_IO_PROTOCOL {
    static constexpr EFI_GUID Guid = "4CF5B200-68B8-4CA5-9EEC-B23E3F50029A"_guid;

    void* Before[14];
    EFI_STATUS (*GetLocation)(EFI_PCI_IO_PROTOCOL*, size_t* segment, size_t* bus, size_t* device, size_t* function);
};
static_assert(offsetof(EFI_PCI_IO_PROTOCOL, GetLocation) == 112);
