// The board's storage bus driver: its list of devices and a way to send one of them a command. The device record's
// layout is the bus driver's; the engine reads only the fields named here.
#pragma once

#include "uefi/base.h"

struct BOARD_STORAGE_DEVICE {
    static constexpr size_t LinkOffset = 0x398;
    static constexpr size_t PortOffset = 0xBB;
    static constexpr size_t StatusOffset = 0xBF;
    static constexpr size_t FlagsOffset = 0x123;
};

struct BOARD_STORAGE_COMMAND {
    uint8_t bytes[49];
};

struct BOARD_STORAGE_BUS_PROTOCOL {
    static constexpr EFI_GUID Guid = "B2FA4764-3B6E-43D3-91DF-87D15A3E5668"_guid;

    void* Reserved[11];
    void* deviceList; // the first device's link, or null
    void* Reserved12[10];
    EFI_STATUS (*SendCommand)(void* device, BOARD_STORAGE_COMMAND* command);
};
static_assert(offsetof(BOARD_STORAGE_BUS_PROTOCOL, deviceList) == 11 * sizeof(void*) &&
              offsetof(BOARD_STORAGE_BUS_PROTOCOL, SendCommand) == 22 * sizeof(void*));
