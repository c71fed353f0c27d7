// The UDP side of the client: one child of the controller's UDP4 service, talking to one server.
#pragma once

#include "common/bytes.h"
#include "uefi/udp4.h"
#include "update/net/net_client.h"

constexpr uint64_t UdpWaitMilliseconds = 10'000;

class UDP4_PACK {
public:
    EFI_STATUS UDP_Open(EFI_HANDLE agent, EFI_HANDLE controller);
    EFI_STATUS UDP_Configure(const EFI_IPv4_ADDRESS& station, const EFI_IPv4_ADDRESS& mask,
                             const EFI_IPv4_ADDRESS& server, uint16_t port);
    EFI_STATUS DNS_Add_Routes(const CABLE_LEASE* lease) { return AddLeaseRoutes(udp(), lease); }

    // Each waits at most 10 seconds, or a receive until the deadline given. A datagram longer than the buffer is cut
    // to it. A datagram that comes while no receive waits is kept for the next.
    EFI_STATUS DNSTransmit(ByteSpan data);
    EFI_STATUS UDPReceive(WritableByteSpan buffer, size_t& length);
    EFI_STATUS UDPReceive(WritableByteSpan buffer, size_t& length, const Deadline& deadline);

    void UDP_Close();

private:
    EFI_UDP4_PROTOCOL* udp() const { return child.As<EFI_UDP4_PROTOCOL>(); }
    EFI_STATUS Complete(EFI_UDP4_COMPLETION_TOKEN& token, volatile bool& done, const Deadline& deadline);

    NetworkChild child;
    EFI_UDP4_CONFIG_DATA configuration{};
};
