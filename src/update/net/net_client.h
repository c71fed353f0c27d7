// What the network client keeps between its members: the addresses that the utility and the client share, the
// progress of a download, and the steps that several members take.
#pragma once

#include "common/event.h"
#include "protocols/network_client.h"
#include "uefi/service_binding.h"

struct NET_CLIENT_ADDRESSES {
    EFI_IPv4_ADDRESS DnsServerAddress;
    EFI_IPv4_ADDRESS StationAddress;
    EFI_IPv4_ADDRESS RemoteAddress;
};

extern NET_CLIENT_ADDRESSES NetClientAddresses;

struct DownloadProgress {
    uint64_t expected;
    uint64_t received;
};

extern DownloadProgress TransferProgress;

// The handles that carry a service binding; the caller frees the buffer.
EFI_STATUS LocateServiceHandles(const EFI_GUID& binding, size_t* count, EFI_HANDLE** handles);

// A child of a network service, with its protocol opened by the agent; closed and destroyed when it goes.
class NetworkChild {
public:
    NetworkChild() = default;
    NetworkChild(const NetworkChild&) = delete;
    NetworkChild& operator=(const NetworkChild&) = delete;
    ~NetworkChild() { Destroy(); }

    EFI_STATUS Create(EFI_HANDLE agent, EFI_HANDLE controller, const EFI_GUID& binding, const EFI_GUID& protocol);
    void Destroy();

    template <typename Protocol>
    Protocol* As() const
    {
        return static_cast<Protocol*>(interface);
    }
    explicit operator bool() const { return interface != nullptr; }

private:
    EFI_SERVICE_BINDING_PROTOCOL* service = nullptr;
    EFI_HANDLE child = nullptr;
    EFI_HANDLE agent = nullptr;
    const EFI_GUID* protocol = nullptr;
    void* interface = nullptr;
};

// A timer to bound a wait, in milliseconds. A deadline that could not be set counts as passed.
class Deadline {
public:
    EFI_STATUS Start(uint64_t milliseconds);
    bool Passed() const;

private:
    Event event;
};

// Routes of a lease whose gateway is not 0.0.0.0, through a transport's Routes function.
template <typename Protocol>
EFI_STATUS AddLeaseRoutes(Protocol* transport, const CABLE_LEASE* lease)
{
    if (!lease || !lease->RouteTable)
        return EFI_SUCCESS;
    for (uint32_t i = 0; i < lease->RouteTableSize; ++i) {
        const NET_ROUTE_ENTRY& route = lease->RouteTable[i];
        if (route.GatewayAddress == EFI_IPv4_ADDRESS{})
            continue;
        const EFI_STATUS status =
            transport->Routes(transport, false, &route.SubnetAddress, &route.SubnetMask, &route.GatewayAddress);
        if (EFI_ERROR(status))
            return status;
    }
    return EFI_SUCCESS;
}
