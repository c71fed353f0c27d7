// A board driver that may ask for an operating-system loader of its choice to be booted.
#pragma once

#include "uefi/base.h"

struct [[gnu::packed]] BOARD_BOOT_TARGET_RECORD {
    uint8_t bootLoader; // 1: boot the loader in the folder below
    uint8_t reserved;
    char16_t folder[99];
    uint8_t reserved200;
};
static_assert(sizeof(BOARD_BOOT_TARGET_RECORD) == 201);

struct BOARD_BOOT_TARGET_PROTOCOL {
    static constexpr EFI_GUID Guid = "473A2909-ED0E-4A61-8792-DC3383C8C01A"_guid;

    void (*SetupEntered)();
    void* Reserved1;
    uint8_t (*LoaderWanted)();
    void (*GetRecord)(BOARD_BOOT_TARGET_RECORD* record);
};
