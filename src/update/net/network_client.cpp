#include "update/net/network_client.h"

#include "common/services.h"
#include "update/net/cable_client.h"
#include "update/net/dns_resolver.h"
#include "update/net/download.h"
#include "update/net/http_client.h"
#include "update/net/pppoe_service.h"

NetworkClientInterfaces NetworkClient{
    .cable = {nullptr, Cable_Locate_Handles, Cable_Init, Cable_Stop},
    .pppoe = {nullptr, nullptr, PPPOE_Locate_Handles, PPPOE_Start, PPPOE_Discovery_Phase, PPPOE_Session_Phase,
              PPPOE_Stop},
    .dns = {nullptr, nullptr, DNS_Locate_Handles, DNS_Init, DNS_Connect, DNS_GetIPbyName, DNS_GetIdxIPbyName},
    .http = {nullptr, nullptr, nullptr, HTTP_Locate_Handles, HTTP_Text_To_Ip, HTTP_Init, HTTP_Connect, HTTP_GET_Idx,
             nullptr, HTTP_Disconnect},
    .download = {nullptr, Download_File, Download_GetProgress, DownloadFileName},
};

namespace {

struct Installed {
    const EFI_GUID& guid;
    void* interface;
};

const Installed Interfaces[] = {
    {VELK_CABLE_PROTOCOL::Guid, &NetworkClient.cable},       {VELK_PPPOE_PROTOCOL::Guid, &NetworkClient.pppoe},
    {VELK_DNS_PROTOCOL::Guid, &NetworkClient.dns},           {VELK_HTTP_PROTOCOL::Guid, &NetworkClient.http},
    {VELK_DOWNLOAD_PROTOCOL::Guid, &NetworkClient.download},
};

} // namespace

EFI_STATUS InstallNetworkClient(EFI_HANDLE& handle)
{
    handle = nullptr;
    for (const Installed& each : Interfaces) {
        const EFI_STATUS status = InstallProtocol(handle, each.guid, each.interface);
        if (EFI_ERROR(status)) {
            UninstallNetworkClient(handle);
            handle = nullptr;
            return status;
        }
    }
    NetworkClient.cable.ImageHandle = ImageHandle;
    NetworkClient.pppoe.ImageHandle = NetworkClient.dns.ImageHandle = NetworkClient.http.ImageHandle = ImageHandle;
    NetworkClient.pppoe.ProtocolHandle = NetworkClient.dns.ProtocolHandle = NetworkClient.http.ProtocolHandle = handle;
    return EFI_SUCCESS;
}

EFI_STATUS UninstallNetworkClient(EFI_HANDLE handle)
{
    EFI_STATUS result = EFI_SUCCESS;
    for (const Installed& each : Interfaces) {
        if (HandleProtocol<void>(handle, each.guid)) {
            const EFI_STATUS status = UninstallProtocol(handle, each.guid, each.interface);
            result = EFI_ERROR(status) ? status : result;
        }
    }
    return result;
}
