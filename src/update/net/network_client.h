// The network client's five interfaces, which the update utility installs on one new handle and opens back.
#pragma once

#include "protocols/network_client.h"

struct NetworkClientInterfaces {
    VELK_CABLE_PROTOCOL cable;
    VELK_PPPOE_PROTOCOL pppoe;
    VELK_DNS_PROTOCOL dns;
    VELK_HTTP_PROTOCOL http;
    VELK_DOWNLOAD_PROTOCOL download;
};

extern NetworkClientInterfaces NetworkClient;

// Installs all five on a new handle, which it returns; nothing stays installed when one fails.
EFI_STATUS InstallNetworkClient(EFI_HANDLE& handle);
EFI_STATUS UninstallNetworkClient(EFI_HANDLE handle);
