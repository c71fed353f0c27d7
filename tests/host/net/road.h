// The steps of the update utility's Internet mode over the cable, for tests to walk and to stop anywhere.
#pragma once

#include "tests/host/net/client.h"
#include "tests/host/net/servers.h"
#include "tests/host/support/test.h"
#include "update/net/dns_resolver.h"
#include "update/net/http_client.h"

namespace net_test {

struct Road {
    HttpServer http;
    sim::NetworkInterface* nic = nullptr;
    CABLE_LEASE lease{};
    DNS_DATA* dns = nullptr;
    HTTP_DATA* session = nullptr;

    Road() { nic = &UpdateNetwork(http); }

    EFI_HANDLE Controller(const EFI_GUID& binding)
    {
        size_t count = 0;
        EFI_HANDLE* handles = nullptr;
        REQUIRE(LocateServiceHandles(binding, &count, &handles) == EFI_SUCCESS);
        REQUIRE(count == 1);
        const EFI_HANDLE handle = handles[0];
        FreePoolBuffer(handles);
        return handle;
    }

    void Lease()
    {
        auto& cable = Client().cable;
        REQUIRE(cable.Start(&cable, Controller(EFI_DHCP4_SERVICE_BINDING_PROTOCOL_GUID), &lease) == EFI_SUCCESS);
        NetClientAddresses.StationAddress = lease.ClientAddress;
        NetClientAddresses.DnsServerAddress = DnsServer;
    }

    EFI_STATUS Resolve(const char* name = UpdateHost)
    {
        auto& dns = Client().dns;
        if (!this->dns) {
            REQUIRE(dns.DNSInit(&dns, &this->dns, &lease.SubnetMask) == EFI_SUCCESS);
            REQUIRE(dns.DNSConnect(&dns, Controller(EFI_UDP4_SERVICE_BINDING_PROTOCOL_GUID), &lease, this->dns) ==
                    EFI_SUCCESS);
        }
        return dns.GetIPbyName(&dns, this->dns, name);
    }

    EFI_STATUS Connect()
    {
        auto& http = Client().http;
        REQUIRE(http.HTTPInit(&http, &session, &lease.ClientAddress, &lease.SubnetMask) == EFI_SUCCESS);
        const EFI_STATUS status =
            http.HTTPConnect(&http, Controller(EFI_TCP4_SERVICE_BINDING_PROTOCOL_GUID), &lease, session);
        http.HttpSession = Client().download.HttpSession = session;
        return status;
    }

    EFI_STATUS Download(const char* path, void** image, size_t* size, bool unzip = true)
    {
        auto& download = Client().download;
        return download.Download_File(&download, UpdateHost, path, unzip, false, image, size);
    }

    ~Road()
    {
        if (session)
            Client().http.HTTPDisconnect(&Client().http, session);
        HTTP_Free(session);
        DNS_Free(dns);
        FreePoolBuffer(lease.RouteTable);
        Client().http.HttpSession = Client().download.HttpSession = nullptr;
    }
};

} // namespace net_test
