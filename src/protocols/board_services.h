// Protocols of the board that the POST flow and the boot launch ask for by GUID. A board without them still boots.
#pragma once

#include "uefi/base.h"

// Checks made once POST is over. Bytes 1 and 2 are the board's flags.
struct BOARD_POST_CHECK_PROTOCOL {
    static constexpr EFI_GUID Guid = "3EBBF3E6-455B-4526-8645-AE5DF327FBCD"_guid;

    uint8_t reserved0;
    uint8_t enterSetupFlag;
    uint8_t forceCheckFlag;
    uint8_t reserved3[5];
    EFI_STATUS (*Ask)(uint8_t* answer);
    void* Reserved2;
    void* Reserved3;
    void (*Check)();
};
static_assert(offsetof(BOARD_POST_CHECK_PROTOCOL, Ask) == 8 && offsetof(BOARD_POST_CHECK_PROTOCOL, Check) == 32);

// Decides whether the board's question is asked at all.
struct BOARD_POST_GATE_PROTOCOL {
    static constexpr EFI_GUID Guid = "E9B69347-0A01-43BE-99C1-85C0E146D4E0"_guid;

    EFI_STATUS (*Allow)(BOARD_POST_CHECK_PROTOCOL* check);
};

// Boots in the board's own way while a single boot is asked for.
struct BOOT_FLOW_LAUNCH_PROTOCOL {
    static constexpr EFI_GUID Guid = "30CB7768-ECDE-445A-BAAC-665445095522"_guid;

    EFI_STATUS (*Launch)();
};

// Facts about the board by item number.
struct BOARD_INFO_PROTOCOL {
    static constexpr EFI_GUID Guid = "17843A87-5EC9-4AD4-BE5E-E9EEEA706525"_guid;

    enum Item : uint32_t { FirmwareVersion = 18 };

    void* Reserved[3];
    EFI_STATUS (*GetItem)(uint32_t item, void** data, size_t* size);
};
static_assert(offsetof(BOARD_INFO_PROTOCOL, GetItem) == 24);

// Further pictures for the quiet-boot logo screen, such as badges. Each call hands one more, with its placement,
// until it fails; the protocol keeps the pictures.
struct BOARD_LOGO_PROTOCOL {
    static constexpr EFI_GUID Guid = "170E13C0-BF1B-4218-871D-2ABDC6F887BC"_guid;

    EFI_STATUS(*NextPicture)
    (BOARD_LOGO_PROTOCOL*, const void** image, size_t* size, uint32_t* placement, int64_t* x, int64_t* y);
};
