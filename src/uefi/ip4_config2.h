// The IPv4 configuration of an interface: its policy, its manual addresses, gateways and DNS servers.
#pragma once

#include "uefi/ip4.h"

enum EFI_IP4_CONFIG2_DATA_TYPE : uint32_t {
    Ip4Config2DataTypeInterfaceInfo,
    Ip4Config2DataTypePolicy,
    Ip4Config2DataTypeManualAddress,
    Ip4Config2DataTypeGateway,
    Ip4Config2DataTypeDnsServer,
};

enum EFI_IP4_CONFIG2_POLICY : uint32_t { Ip4Config2PolicyStatic, Ip4Config2PolicyDhcp };

struct EFI_IP4_CONFIG2_INTERFACE_INFO {
    char16_t Name[32];
    uint8_t IfType;
    uint32_t HwAddressSize;
    EFI_MAC_ADDRESS HwAddress;
    EFI_IPv4_ADDRESS StationAddress;
    EFI_IPv4_ADDRESS SubnetMask;
    uint32_t RouteTableSize;
    EFI_IP4_ROUTE_TABLE* RouteTable;
};

struct EFI_IP4_CONFIG2_MANUAL_ADDRESS {
    EFI_IPv4_ADDRESS Address;
    EFI_IPv4_ADDRESS SubnetMask;
};

struct EFI_IP4_CONFIG2_PROTOCOL {
    static constexpr EFI_GUID Guid = "5B446ED1-E30B-4FAA-871A-3654ECA36080"_guid;

    EFI_STATUS(*SetData)
    (EFI_IP4_CONFIG2_PROTOCOL*, EFI_IP4_CONFIG2_DATA_TYPE type, size_t size, const void* data);
    EFI_STATUS(*GetData)
    (EFI_IP4_CONFIG2_PROTOCOL*, EFI_IP4_CONFIG2_DATA_TYPE type, size_t* size, void* data);
    EFI_STATUS (*RegisterDataNotify)(EFI_IP4_CONFIG2_PROTOCOL*, EFI_IP4_CONFIG2_DATA_TYPE type, EFI_EVENT event);
    EFI_STATUS (*UnregisterDataNotify)(EFI_IP4_CONFIG2_PROTOCOL*, EFI_IP4_CONFIG2_DATA_TYPE type, EFI_EVENT event);
};
