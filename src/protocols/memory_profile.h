// The memory overclocking profiles that the modules carry, and which of them is active.
#pragma once

#include "uefi/base.h"

enum MemoryProfileKind : uint8_t {
    NoMemoryProfile = 0,
    FirstProfileOnly = 1,
    SecondProfileOnly = 2,
    BothProfiles = 3,
};

struct MEMORY_PROFILE_PROTOCOL {
    static constexpr EFI_GUID Guid = "20E28787-DF32-4BDA-B7E7-CBBDA3371EF8"_guid;

    uint8_t (*GetProfileKind)();
    void (*SelectProfile)(uint8_t option);
    // 0xFF when none is active.
    void (*GetActiveProfile)(uint8_t* option);
    char16_t ActiveName[32];
};
static_assert(offsetof(MEMORY_PROFILE_PROTOCOL, ActiveName) == 24);
