// The DNS session: one UDP child that asks the chosen server for A records.
#pragma once

#include "update/net/udp_transport.h"

struct DNS_DATA {
    const CABLE_LEASE* RouteTable;
    UDP4_PACK transport;
    EFI_HANDLE ImageHandle;
    EFI_HANDLE ProtocolHandle;
    EFI_IPv4_ADDRESS StationAddress;
    EFI_IPv4_ADDRESS SubnetMask;
    EFI_IPv4_ADDRESS ServerAddress;
    uint16_t TransactionId;
};

// The update service's own name, which GetIdxIPbyName asks for.
constexpr const char* UpdateServiceHostName = "update.velk.invalid";

EFI_STATUS DNS_Locate_Handles(VELK_DNS_PROTOCOL*, size_t* count, EFI_HANDLE** handles);
EFI_STATUS DNS_Init(VELK_DNS_PROTOCOL*, DNS_DATA** session, const EFI_IPv4_ADDRESS* subnetMask);
EFI_STATUS DNS_Connect(VELK_DNS_PROTOCOL*, EFI_HANDLE controller, const CABLE_LEASE* routes, DNS_DATA* session);
EFI_STATUS DNS_GetIPbyName(VELK_DNS_PROTOCOL*, DNS_DATA* session, const char* hostName);
EFI_STATUS DNS_GetIdxIPbyName(VELK_DNS_PROTOCOL*, DNS_DATA* session);

// Closes the session's child and frees the session.
void DNS_Free(DNS_DATA* session);
