// The TCP side of the client: one child of the controller's TCP4 service, holding one connection to the server.
// Every wait is bounded, so a silent server cannot hold the caller.
#pragma once

#include "common/bytes.h"
#include "uefi/tcp4.h"
#include "update/net/net_client.h"

constexpr uint64_t TcpConnectMilliseconds = 20'000;
constexpr uint64_t TcpTransmitMilliseconds = 30'000;
constexpr uint64_t TcpReceiveMilliseconds = 30'000;
constexpr uint64_t TcpCloseMilliseconds = 5'000;
constexpr size_t TcpReceiveChunk = 4096;

class TCP4_PACK {
public:
    EFI_STATUS TCP_Open(EFI_HANDLE agent, EFI_HANDLE controller);
    EFI_STATUS TCP_Configure(const EFI_IPv4_ADDRESS& station, const EFI_IPv4_ADDRESS& mask,
                             const EFI_IPv4_ADDRESS& remote, uint16_t port);
    EFI_STATUS HTTP_Add_Routes(const CABLE_LEASE* lease) { return AddLeaseRoutes(tcp(), lease); }
    EFI_STATUS Connect();

    // Drops the connection and opens a new one to the same server.
    EFI_STATUS Reconnect();

    // Resets the connection, so that nothing more of it is read; Dropped until it is configured again.
    void Drop();
    bool Dropped() const { return dropped; }

    EFI_STATUS HttpTransmit(ByteSpan data);
    // What has arrived, at most the buffer's size; EFI_CONNECTION_FIN once the server has closed.
    EFI_STATUS Receive(WritableByteSpan buffer, size_t& length);

    // Closes the connection and destroys the child.
    EFI_STATUS Disconnect();
    void TCP_Close();

    bool IsOpen() const { return static_cast<bool>(child); }

    // Where the connection starts from, as HTTPInit was given it.
    EFI_IPv4_ADDRESS stationAddress{};
    EFI_IPv4_ADDRESS subnetMask{};

private:
    EFI_TCP4_PROTOCOL* tcp() const { return child.As<EFI_TCP4_PROTOCOL>(); }
    EFI_STATUS Complete(EFI_TCP4_COMPLETION_TOKEN& token, volatile bool& done, uint64_t milliseconds);

    NetworkChild child;
    EFI_TCP4_OPTION options{};
    EFI_TCP4_CONFIG_DATA configuration{};
    bool dropped = false;
};
