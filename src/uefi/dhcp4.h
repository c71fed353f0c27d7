// The DHCPv4 client protocol of a network interface.
#pragma once

#include "uefi/network.h"

enum EFI_DHCP4_STATE : uint32_t {
    Dhcp4Stopped,
    Dhcp4Init,
    Dhcp4Selecting,
    Dhcp4Requesting,
    Dhcp4Bound,
    Dhcp4Renewing,
    Dhcp4Rebinding,
    Dhcp4InitReboot,
    Dhcp4Rebooting,
};

enum EFI_DHCP4_EVENT : uint32_t {
    Dhcp4SendDiscover = 1,
    Dhcp4RcvdOffer,
    Dhcp4SelectOffer,
    Dhcp4SendRequest,
    Dhcp4RcvdAck,
    Dhcp4RcvdNak,
    Dhcp4SendDecline,
    Dhcp4BoundCompleted,
    Dhcp4EnterRenewing,
    Dhcp4EnterRebinding,
    Dhcp4AddressLost,
    Dhcp4Fail,
};

struct [[gnu::packed]] EFI_DHCP4_PACKET_OPTION {
    uint8_t OpCode;
    uint8_t Length;
    uint8_t Data[1];
};

struct [[gnu::packed]] EFI_DHCP4_HEADER {
    uint8_t OpCode;
    uint8_t HwType;
    uint8_t HwAddrLen;
    uint8_t Hops;
    uint32_t Xid;
    uint16_t Seconds;
    uint16_t Reserved;
    EFI_IPv4_ADDRESS ClientAddr;
    EFI_IPv4_ADDRESS YourAddr;
    EFI_IPv4_ADDRESS ServerAddr;
    EFI_IPv4_ADDRESS GatewayAddr;
    uint8_t ClientHwAddr[16];
    char ServerName[64];
    char BootFileName[128];
};
static_assert(sizeof(EFI_DHCP4_HEADER) == 236);

struct [[gnu::packed]] EFI_DHCP4_PACKET {
    uint32_t Size;
    uint32_t Length;
    struct [[gnu::packed]] {
        EFI_DHCP4_HEADER Header;
        uint32_t Magik;
        uint8_t Option[1];
    } Dhcp4;
};

struct EFI_DHCP4_PROTOCOL;

using EFI_DHCP4_CALLBACK = EFI_STATUS (*)(EFI_DHCP4_PROTOCOL*, void* context, EFI_DHCP4_STATE state,
                                          EFI_DHCP4_EVENT event, EFI_DHCP4_PACKET* packet,
                                          EFI_DHCP4_PACKET** newPacket);

struct EFI_DHCP4_CONFIG_DATA {
    uint32_t DiscoverTryCount;
    uint32_t* DiscoverTimeout;
    uint32_t RequestTryCount;
    uint32_t* RequestTimeout;
    EFI_IPv4_ADDRESS ClientAddress;
    EFI_DHCP4_CALLBACK Dhcp4Callback;
    void* CallbackContext;
    uint32_t OptionCount;
    EFI_DHCP4_PACKET_OPTION** OptionList;
};

struct EFI_DHCP4_MODE_DATA {
    EFI_DHCP4_STATE State;
    EFI_DHCP4_CONFIG_DATA ConfigData;
    EFI_IPv4_ADDRESS ClientAddress;
    EFI_MAC_ADDRESS ClientMacAddress;
    EFI_IPv4_ADDRESS ServerAddress;
    EFI_IPv4_ADDRESS RouterAddress;
    EFI_IPv4_ADDRESS SubnetMask;
    uint32_t LeaseTime;
    EFI_DHCP4_PACKET* ReplyPacket;
};

// Its transmit-and-receive tokens are not used here.
struct EFI_DHCP4_TRANSMIT_RECEIVE_TOKEN;

struct EFI_DHCP4_PROTOCOL {
    static constexpr EFI_GUID Guid = "8A219718-4EF5-4761-91C8-C0F04BDA9E56"_guid;

    EFI_STATUS (*GetModeData)(EFI_DHCP4_PROTOCOL*, EFI_DHCP4_MODE_DATA* mode);
    EFI_STATUS (*Configure)(EFI_DHCP4_PROTOCOL*, const EFI_DHCP4_CONFIG_DATA* config);
    EFI_STATUS (*Start)(EFI_DHCP4_PROTOCOL*, EFI_EVENT completion);
    EFI_STATUS (*RenewRebind)(EFI_DHCP4_PROTOCOL*, bool rebind, EFI_EVENT completion);
    EFI_STATUS (*Release)(EFI_DHCP4_PROTOCOL*);
    EFI_STATUS (*Stop)(EFI_DHCP4_PROTOCOL*);
    EFI_STATUS(*Build)
    (EFI_DHCP4_PROTOCOL*, EFI_DHCP4_PACKET* seed, uint32_t deleteCount, uint8_t* deleteList, uint32_t appendCount,
     EFI_DHCP4_PACKET_OPTION** appendList, EFI_DHCP4_PACKET** newPacket);
    EFI_STATUS (*TransmitReceive)(EFI_DHCP4_PROTOCOL*, EFI_DHCP4_TRANSMIT_RECEIVE_TOKEN* token);
    EFI_STATUS(*Parse)
    (EFI_DHCP4_PROTOCOL*, EFI_DHCP4_PACKET* packet, uint32_t* optionCount, EFI_DHCP4_PACKET_OPTION** options);
};
