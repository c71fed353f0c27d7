// A network interface as the firmware's network stack presents it: the service bindings of the managed network,
// IP4, DHCP4, UDP4 and TCP4, whose children talk to servers that a test scripts. Completions arrive while the code
// polls, stalls or waits, as they do when the stack's own timers run.
#pragma once

#include "uefi/ip4.h"

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

namespace sim {

using Frame = std::vector<uint8_t>;

struct Datagram {
    EFI_IPv4_ADDRESS source;
    uint16_t sourcePort;
    EFI_IPv4_ADDRESS destination;
    uint16_t destinationPort;
    std::vector<uint8_t> data;
};

// The server's end of one TCP connection.
class TcpConnection : public std::enable_shared_from_this<TcpConnection> {
public:
    // Towards the client, after the delay; Close sends the FIN after what was queued before it.
    void Send(std::vector<uint8_t> bytes, uint64_t delayMilliseconds = 0);
    void Close(uint64_t delayMilliseconds = 0);
    void Reset();

    // What the client sent, and a handler called whenever it sent more.
    std::vector<uint8_t> received;
    std::function<void(TcpConnection&)> onData;
    bool closedByClient = false;

    // Kept by the simulation.
    // What was sent and not yet received, in the pieces it was sent in; the first piece is read from `readAt`.
    std::deque<std::vector<uint8_t>> toClient;
    size_t readAt = 0;
    bool finished = false;
    bool reset = false;
    std::function<void()> arrived;
};

enum class TcpListen { Accept, Refuse, Silent };

struct NetworkInterface {
    EFI_HANDLE handle = nullptr;
    std::array<uint8_t, 6> mac{};

    // DHCP
    bool dhcpAnswers = true;
    bool alreadyBound = false;
    uint64_t dhcpDelayMilliseconds = 300;
    EFI_IPv4_ADDRESS leaseAddress{{10, 0, 2, 15}};
    EFI_IPv4_ADDRESS leaseMask{{255, 255, 255, 0}};
    EFI_IPv4_ADDRESS leaseRouter{{10, 0, 2, 2}};

    // UDP: the server's answers to a datagram, each sent with `reply` after its delay.
    std::function<void(const Datagram&, const std::function<void(std::vector<uint8_t>, uint64_t)>& reply)> udpServer;

    // TCP: whether anything listens at that address and port; a server sets up the connection's handlers.
    std::function<TcpListen(const EFI_IPv4_ADDRESS&, uint16_t, TcpConnection&)> tcpServer;

    // Ethernet: each frame that the interface sends, whole; the peer answers with InjectFrame.
    std::function<void(const Frame&)> ethernetPeer;
    void InjectFrame(Frame frame, uint64_t delayMilliseconds = 1);

    std::vector<EFI_IP4_ROUTE_TABLE> routes;
};

NetworkInterface& AddNetworkInterface(std::array<uint8_t, 6> mac = {0x52, 0x54, 0x00, 0x12, 0x34, 0x56});

// For leak checks: children not yet destroyed, and received data not yet given back.
size_t LiveNetworkChildren();
size_t UnrecycledReceives();

} // namespace sim
