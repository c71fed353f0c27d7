#include "update/net/cable_client.h"

#include "common/event.h"
#include "common/pool.h"
#include "common/services.h"
#include "uefi/dhcp4.h"
#include "update/net/net_client.h"

namespace {

enum DhcpOptionCode : uint8_t { SubnetMaskOption = 1, RouterOption = 3, DnsServerOption = 6, ParameterList = 55 };

void Cable_Dhcp_Done(EFI_EVENT, void* flag)
{
    *static_cast<volatile bool*>(flag) = true;
}

EFI_STATUS FillLease(const EFI_DHCP4_MODE_DATA& mode, CABLE_LEASE& lease)
{
    auto* route = static_cast<NET_ROUTE_ENTRY*>(AllocZeroedPool(sizeof(NET_ROUTE_ENTRY)));
    if (!route)
        return EFI_OUT_OF_RESOURCES;
    route->GatewayAddress = mode.RouterAddress;
    lease.ClientAddress = mode.ClientAddress;
    lease.SubnetMask = mode.SubnetMask;
    lease.RouteTableSize = 1;
    lease.RouteTable = route;
    return EFI_SUCCESS;
}

EFI_STATUS Exchange(EFI_DHCP4_PROTOCOL* dhcp, EFI_DHCP4_MODE_DATA& mode)
{
    struct [[gnu::packed]] {
        uint8_t code = ParameterList;
        uint8_t length = 3;
        uint8_t wanted[3] = {SubnetMaskOption, RouterOption, DnsServerOption};
    } requestList;
    auto* option = reinterpret_cast<EFI_DHCP4_PACKET_OPTION*>(&requestList);
    EFI_DHCP4_CONFIG_DATA config = mode.ConfigData;
    config.OptionCount = 1;
    config.OptionList = &option;
    EFI_STATUS status = dhcp->Configure(dhcp, &config);
    if (EFI_ERROR(status))
        return status;

    volatile bool done = false;
    Event completion;
    status = completion.Create(EVT_NOTIFY_SIGNAL, Cable_Dhcp_Done, const_cast<bool*>(&done));
    if (!EFI_ERROR(status))
        status = dhcp->Start(dhcp, completion.Get());
    if (EFI_ERROR(status) && status != EFI_ALREADY_STARTED)
        return status;

    Deadline deadline;
    deadline.Start(DhcpWaitMilliseconds);
    while (!done) {
        if (deadline.Passed()) {
            // Stopped before its completion event is closed, which the client would otherwise still signal.
            dhcp->Stop(dhcp);
            return EFI_TIMEOUT;
        }
        BootServices->Stall(1000);
    }
    return dhcp->GetModeData(dhcp, &mode);
}

} // namespace

EFI_STATUS Cable_Locate_Handles(VELK_CABLE_PROTOCOL*, size_t* count, EFI_HANDLE** handles)
{
    return LocateServiceHandles(EFI_DHCP4_SERVICE_BINDING_PROTOCOL_GUID, count, handles);
}

EFI_STATUS Cable_Init(VELK_CABLE_PROTOCOL* protocol, EFI_HANDLE controller, CABLE_LEASE* lease)
{
    if (!protocol || !controller || !lease)
        return EFI_INVALID_PARAMETER;
    NetworkChild child;
    EFI_STATUS status = child.Create(protocol->ImageHandle, controller, EFI_DHCP4_SERVICE_BINDING_PROTOCOL_GUID,
                                     EFI_DHCP4_PROTOCOL::Guid);
    if (EFI_ERROR(status))
        return status;
    auto* dhcp = child.As<EFI_DHCP4_PROTOCOL>();

    EFI_DHCP4_MODE_DATA mode{};
    status = dhcp->GetModeData(dhcp, &mode);
    if (!EFI_ERROR(status) && mode.State != Dhcp4Bound)
        status = Exchange(dhcp, mode);
    if (!EFI_ERROR(status) && mode.State != Dhcp4Bound)
        status = EFI_NO_RESPONSE;
    if (!EFI_ERROR(status))
        return FillLease(mode, *lease);
    // A client left selecting would refuse the configuration of the next try.
    dhcp->Stop(dhcp);
    return status;
}

EFI_STATUS Cable_Stop(VELK_CABLE_PROTOCOL*)
{
    return EFI_SUCCESS;
}
