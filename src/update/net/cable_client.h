// The cable client: an IPv4 lease for a wired interface through the firmware's DHCP4 client.
#pragma once

#include "protocols/network_client.h"

constexpr uint64_t DhcpWaitMilliseconds = 10'000;

EFI_STATUS Cable_Locate_Handles(VELK_CABLE_PROTOCOL*, size_t* count, EFI_HANDLE** handles);
EFI_STATUS Cable_Init(VELK_CABLE_PROTOCOL*, EFI_HANDLE controller, CABLE_LEASE* lease);
EFI_STATUS Cable_Stop(VELK_CABLE_PROTOCOL*);
