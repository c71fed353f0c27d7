// A scripted access concentrator with its PPP server, speaking raw frames with the simulated interface.
#pragma once

#include "tests/firmware/network.h"

#include <functional>
#include <string>
#include <vector>

namespace net_test {

enum class PeerAuthentication { None, Pap, Chap };

struct PppoePeer {
    std::array<uint8_t, 6> mac{0x02, 0xAC, 0x00, 0x00, 0x00, 0x01};
    std::string serviceName = "BIOS";
    bool answersPadi = true;
    bool answersPadr = true;
    bool dropsFirstLcpRequest = false;
    bool silentAfterPads = false;
    bool repeatsFrames = false;  // each frame comes twice
    bool reordersFrames = false; // of the PPP frames sent together, the later one arrives first
    // Changes each discovery frame before it goes out.
    std::function<void(sim::Frame&)> spoilDiscovery;
    PeerAuthentication authentication = PeerAuthentication::Pap;
    std::string user = "user123";
    std::string password = "secret123";
    uint16_t sessionId = 0x2A01;

    // What the client sent, whole.
    std::vector<sim::Frame> received;
    size_t padiCount = 0;
    size_t padtCount = 0;
    size_t lcpRequests = 0;
    bool authenticated = false;
    bool ipcpOpened = false;

    void Attach(sim::NetworkInterface& nic);

private:
    void OnFrame(const sim::Frame& frame);
    void OnSession(const std::vector<uint8_t>& ppp);
    void SendDiscovery(uint8_t code, uint16_t session, const std::vector<uint8_t>& tags);
    void SendPpp(uint16_t protocol, uint8_t code, uint8_t identifier, const std::vector<uint8_t>& data,
                 uint64_t delay = 1);
    void SendOwnLcpRequest(uint64_t delay);
    void AfterLcpOpened();
    void AfterAuthentication();

    sim::NetworkInterface* nic = nullptr;
    std::array<uint8_t, 6> client{};
    bool ownRequestAcked = false;
    bool clientRequestAcked = false;
    bool lcpOpened = false;
    uint8_t challenge[16] = {};
    size_t pppFramesSent = 0;
    bool ownIpcpRequestAcked = false;
};

} // namespace net_test
