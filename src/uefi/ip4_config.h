// The older IPv4 configuration protocol of an interface: start its automatic configuration, stop it, and read the
// address, mask and routes that it holds.
#pragma once

#include "uefi/ip4.h"

struct EFI_IP4_IPCONFIG_DATA {
    EFI_IPv4_ADDRESS StationAddress;
    EFI_IPv4_ADDRESS SubnetMask;
    uint32_t RouteTableSize;
    EFI_IP4_ROUTE_TABLE* RouteTable;
};

struct EFI_IP4_CONFIG_PROTOCOL {
    static constexpr EFI_GUID Guid = "3B95AA31-3793-434B-8667-C8070892E05E"_guid;

    EFI_STATUS (*Start)(EFI_IP4_CONFIG_PROTOCOL*, EFI_EVENT doneEvent, EFI_EVENT reconfigEvent);
    EFI_STATUS (*Stop)(EFI_IP4_CONFIG_PROTOCOL*);
    EFI_STATUS (*GetData)(EFI_IP4_CONFIG_PROTOCOL*, size_t* size, EFI_IP4_IPCONFIG_DATA* data);
};
