// Scripted servers on the simulated network: DNS and HTTP as an update server answers, and the frames that the
// tests build for a PPPoE peer.
#pragma once

#include "tests/firmware/network.h"

#include <map>
#include <string>
#include <vector>

namespace net_test {

inline constexpr EFI_IPv4_ADDRESS DnsServer{{10, 0, 2, 3}};
inline constexpr EFI_IPv4_ADDRESS UpdateServer{{10, 0, 2, 80}};
inline constexpr char UpdateHost[] = "update.example.invalid";

std::vector<uint8_t> TextBytes(std::string_view text);

// A DNS answer to the query: the name as asked, an A record with the address, and what the flags say.
std::vector<uint8_t> DnsReply(const std::vector<uint8_t>& query, const EFI_IPv4_ADDRESS& address,
                              uint16_t flags = 0x8180);

// Serves files at UpdateServer:80, one response per request, keeping the connection unless told otherwise.
struct HttpServer {
    std::map<std::string, std::vector<uint8_t>> files;
    bool closeAfterResponse = false;
    bool silent = false;        // accepts, then never answers
    bool withoutLength = false; // no Content-Length
    size_t chunk = 0;           // answer in pieces of this size, 1 ms apart; 0 in one piece
    std::vector<std::string> requests;
    size_t connections = 0;

    void Attach(sim::NetworkInterface& nic);
};

// The network of a test, made at the first call: an interface with a DNS server that knows UpdateHost, and the
// HTTP server.
sim::NetworkInterface& UpdateNetwork(HttpServer& http);

} // namespace net_test
