// The platform's clocks and memory size: the interface itself is a block of 32-bit readings.
#pragma once

#include "uefi/base.h"

struct SYSTEM_CLOCK_INFO_PROTOCOL {
    static constexpr EFI_GUID Guid = "C95F8BD2-6C07-488D-95D3-603597ACFABF"_guid;

    uint32_t ProcessorMhz;
    uint32_t ReferenceClock; // tenths of a MHz
    uint32_t Ratio;          // thousandths
    uint32_t MemoryMhz;
    uint32_t MemoryMb;
};
static_assert(sizeof(SYSTEM_CLOCK_INFO_PROTOCOL) == 20);
