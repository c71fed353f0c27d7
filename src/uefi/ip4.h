// The IPv4 protocol, as far as its configuration and mode are read by the transports above it.
#pragma once

#include "uefi/managed_network.h"

struct EFI_IP4_CONFIG_DATA {
    uint8_t DefaultProtocol;
    bool AcceptAnyProtocol;
    bool AcceptIcmpErrors;
    bool AcceptBroadcast;
    bool AcceptPromiscuous;
    bool UseDefaultAddress;
    EFI_IPv4_ADDRESS StationAddress;
    EFI_IPv4_ADDRESS SubnetMask;
    uint8_t TypeOfService;
    uint8_t TimeToLive;
    bool DoNotFragment;
    bool RawData;
    uint32_t ReceiveTimeout;
    uint32_t TransmitTimeout;
};
static_assert(sizeof(EFI_IP4_CONFIG_DATA) == 28);

struct EFI_IP4_ROUTE_TABLE {
    EFI_IPv4_ADDRESS SubnetAddress;
    EFI_IPv4_ADDRESS SubnetMask;
    EFI_IPv4_ADDRESS GatewayAddress;
};

struct EFI_IP4_ICMP_TYPE {
    uint8_t Type;
    uint8_t Code;
};

struct EFI_IP4_MODE_DATA {
    bool IsStarted;
    uint32_t MaxPacketSize;
    EFI_IP4_CONFIG_DATA ConfigData;
    bool IsConfigured;
    uint32_t GroupCount;
    EFI_IPv4_ADDRESS* GroupTable;
    uint32_t RouteCount;
    EFI_IP4_ROUTE_TABLE* RouteTable;
    uint32_t IcmpTypeCount;
    EFI_IP4_ICMP_TYPE* IcmpTypeList;
};

// Its tokens are not used here.
struct EFI_IP4_COMPLETION_TOKEN;

struct EFI_IP4_PROTOCOL {
    static constexpr EFI_GUID Guid = "41D94CD2-35B6-455A-8258-D4E51334AADD"_guid;

    EFI_STATUS(*GetModeData)
    (EFI_IP4_PROTOCOL*, EFI_IP4_MODE_DATA* mode, EFI_MANAGED_NETWORK_CONFIG_DATA* network,
     EFI_SIMPLE_NETWORK_MODE* interface);
    EFI_STATUS (*Configure)(EFI_IP4_PROTOCOL*, const EFI_IP4_CONFIG_DATA* config);
    EFI_STATUS (*Groups)(EFI_IP4_PROTOCOL*, bool join, const EFI_IPv4_ADDRESS* group);
    EFI_STATUS(*Routes)
    (EFI_IP4_PROTOCOL*, bool deleteRoute, const EFI_IPv4_ADDRESS* subnet, const EFI_IPv4_ADDRESS* mask,
     const EFI_IPv4_ADDRESS* gateway);
    EFI_STATUS (*Transmit)(EFI_IP4_PROTOCOL*, EFI_IP4_COMPLETION_TOKEN* token);
    EFI_STATUS (*Receive)(EFI_IP4_PROTOCOL*, EFI_IP4_COMPLETION_TOKEN* token);
    EFI_STATUS (*Cancel)(EFI_IP4_PROTOCOL*, EFI_IP4_COMPLETION_TOKEN* token);
    EFI_STATUS (*Poll)(EFI_IP4_PROTOCOL*);
};
