// The address records that the network protocols share, and the mode of the network interface under them.
#pragma once

#include "uefi/base.h"

struct EFI_IPv4_ADDRESS {
    uint8_t Addr[4];

    constexpr bool operator==(const EFI_IPv4_ADDRESS&) const = default;
};
static_assert(sizeof(EFI_IPv4_ADDRESS) == 4);

struct EFI_MAC_ADDRESS {
    uint8_t Addr[32];
};
static_assert(sizeof(EFI_MAC_ADDRESS) == 32);

union EFI_IP_ADDRESS {
    uint32_t Addr[4];
    EFI_IPv4_ADDRESS v4;
    uint8_t v6[16];
};

constexpr size_t MAX_MCAST_FILTER_CNT = 16;

struct EFI_SIMPLE_NETWORK_MODE {
    uint32_t State;
    uint32_t HwAddressSize;
    uint32_t MediaHeaderSize;
    uint32_t MaxPacketSize;
    uint32_t NvRamSize;
    uint32_t NvRamAccessSize;
    uint32_t ReceiveFilterMask;
    uint32_t ReceiveFilterSetting;
    uint32_t MaxMCastFilterCount;
    uint32_t MCastFilterCount;
    EFI_MAC_ADDRESS MCastFilter[MAX_MCAST_FILTER_CNT];
    EFI_MAC_ADDRESS CurrentAddress;
    EFI_MAC_ADDRESS BroadcastAddress;
    EFI_MAC_ADDRESS PermanentAddress;
    uint8_t IfType;
    bool MacAddressChangeable;
    bool MultipleTxSupported;
    bool MediaPresentSupported;
    bool MediaPresent;
};
static_assert(sizeof(EFI_SIMPLE_NETWORK_MODE) == 656);

// Status codes of the transport protocols.
constexpr EFI_STATUS EFI_CONNECTION_FIN = EFI_ERROR_BIT | 104;
constexpr EFI_STATUS EFI_CONNECTION_RESET = EFI_ERROR_BIT | 105;
constexpr EFI_STATUS EFI_CONNECTION_REFUSED = EFI_ERROR_BIT | 106;
