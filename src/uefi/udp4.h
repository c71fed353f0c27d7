// The UDPv4 protocol of one child of a network interface.
#pragma once

#include "uefi/ip4.h"
#include "uefi/managed_network.h"

struct EFI_UDP4_CONFIG_DATA {
    bool AcceptBroadcast;
    bool AcceptPromiscuous;
    bool AcceptAnyPort;
    bool AllowDuplicatePort;
    uint8_t TypeOfService;
    uint8_t TimeToLive;
    bool DoNotFragment;
    uint32_t ReceiveTimeout;
    uint32_t TransmitTimeout;
    bool UseDefaultAddress;
    EFI_IPv4_ADDRESS StationAddress;
    EFI_IPv4_ADDRESS SubnetMask;
    uint16_t StationPort;
    EFI_IPv4_ADDRESS RemoteAddress;
    uint16_t RemotePort;
};
static_assert(sizeof(EFI_UDP4_CONFIG_DATA) == 36);

struct EFI_UDP4_SESSION_DATA {
    EFI_IPv4_ADDRESS SourceAddress;
    uint16_t SourcePort;
    EFI_IPv4_ADDRESS DestinationAddress;
    uint16_t DestinationPort;
};
static_assert(sizeof(EFI_UDP4_SESSION_DATA) == 12);

struct EFI_UDP4_FRAGMENT_DATA {
    uint32_t FragmentLength;
    void* FragmentBuffer;
};

struct EFI_UDP4_TRANSMIT_DATA {
    EFI_UDP4_SESSION_DATA* UdpSessionData;
    EFI_IPv4_ADDRESS* GatewayAddress;
    uint32_t DataLength;
    uint32_t FragmentCount;
    EFI_UDP4_FRAGMENT_DATA FragmentTable[1];
};

struct EFI_UDP4_RECEIVE_DATA {
    EFI_TIME TimeStamp;
    EFI_EVENT RecycleSignal;
    EFI_UDP4_SESSION_DATA UdpSession;
    uint32_t DataLength;
    uint32_t FragmentCount;
    EFI_UDP4_FRAGMENT_DATA FragmentTable[1];
};

struct EFI_UDP4_COMPLETION_TOKEN {
    EFI_EVENT Event;
    EFI_STATUS Status;
    union {
        EFI_UDP4_RECEIVE_DATA* RxData;
        EFI_UDP4_TRANSMIT_DATA* TxData;
    } Packet;
};

struct EFI_UDP4_PROTOCOL {
    static constexpr EFI_GUID Guid = "3AD9DF29-4501-478D-B1F8-7F7FE70E50F3"_guid;

    EFI_STATUS(*GetModeData)
    (EFI_UDP4_PROTOCOL*, EFI_UDP4_CONFIG_DATA* config, EFI_IP4_MODE_DATA* ip, EFI_MANAGED_NETWORK_CONFIG_DATA* network,
     EFI_SIMPLE_NETWORK_MODE* interface);
    EFI_STATUS (*Configure)(EFI_UDP4_PROTOCOL*, const EFI_UDP4_CONFIG_DATA* config);
    EFI_STATUS (*Groups)(EFI_UDP4_PROTOCOL*, bool join, const EFI_IPv4_ADDRESS* group);
    EFI_STATUS(*Routes)
    (EFI_UDP4_PROTOCOL*, bool deleteRoute, const EFI_IPv4_ADDRESS* subnet, const EFI_IPv4_ADDRESS* mask,
     const EFI_IPv4_ADDRESS* gateway);
    EFI_STATUS (*Transmit)(EFI_UDP4_PROTOCOL*, EFI_UDP4_COMPLETION_TOKEN* token);
    EFI_STATUS (*Receive)(EFI_UDP4_PROTOCOL*, EFI_UDP4_COMPLETION_TOKEN* token);
    EFI_STATUS (*Cancel)(EFI_UDP4_PROTOCOL*, EFI_UDP4_COMPLETION_TOKEN* token);
    EFI_STATUS (*Poll)(EFI_UDP4_PROTOCOL*);
};
