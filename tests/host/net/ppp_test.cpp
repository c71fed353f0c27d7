// The PPP automata without a network: packets in through the link, answers caught at its frame sink.
#include "tests/firmware/memory.h"
#include "tests/host/support/test.h"
#include "update/net/md5.h"
#include "update/net/ppp_link.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

using Packet = std::vector<uint8_t>;

constexpr uint32_t OwnMagic = 0x11223344;
constexpr uint16_t Lcp = 0xC021, Ipcp = 0x8021, Pap = 0xC023, Chap = 0xC223;

struct Link {
    PPPOE_CONFIG config{};
    PPP_LINK link;
    std::vector<Packet> sent; // from the protocol field on

    explicit Link(const char* name = "user", const char* password = "secret")
    {
        std::strncpy(config.Login_Name, name, PppoeCredentialLength);
        std::strncpy(config.Login_Password, password, PppoeCredentialLength);
        config.LoginNameLength = static_cast<uint8_t>(std::strlen(config.Login_Name));
        config.PasswordLength = static_cast<uint8_t>(std::strlen(config.Login_Password));
        config.Mru = PppMru;
        config.MruRequest = 1;
        link.PPP_Environment_Init(config, OwnMagic);
        link.SetPeer({{2, 0, 0, 0, 0, 1}, {2, 0, 0, 0, 0, 2}, EtherTypeSession, PppoeCode::Session, 0x1234});
        link.SetSink(
            [](void* context, ::Bytes frame) {
                auto& self = *static_cast<Link*>(context);
                REQUIRE(frame.size() >= PppoeFrameHeaderSize + 2);
                CHECK(static_cast<size_t>(frame[18] << 8 | frame[19]) == frame.size() - PppoeFrameHeaderSize);
                CHECK(((frame[16] << 8 | frame[17]) == 0x1234));
                self.sent.emplace_back(frame.begin() + PppoeFrameHeaderSize, frame.end());
            },
            this);
        link.phase = PppPhase::Lcp;
        link.lcp.LCPCurrentState = PppState::ReqSent;
    }

    void Receive(uint16_t protocol, uint8_t code, uint8_t identifier, const Packet& data)
    {
        Packet payload{
            static_cast<uint8_t>(protocol >> 8),          static_cast<uint8_t>(protocol),       code, identifier,
            static_cast<uint8_t>((data.size() + 4) >> 8), static_cast<uint8_t>(data.size() + 4)};
        payload.insert(payload.end(), data.begin(), data.end());
        link.PPP_Interpret({payload.data(), payload.size()});
    }

    Packet Take()
    {
        REQUIRE(!sent.empty());
        Packet first = sent.front();
        sent.erase(sent.begin());
        return first;
    }

    // The packet as sent: protocol, code, identifier, length and data.
    static Packet Expected(uint16_t protocol, uint8_t code, uint8_t identifier, const Packet& data)
    {
        Packet packet{
            static_cast<uint8_t>(protocol >> 8),          static_cast<uint8_t>(protocol),       code, identifier,
            static_cast<uint8_t>((data.size() + 4) >> 8), static_cast<uint8_t>(data.size() + 4)};
        packet.insert(packet.end(), data.begin(), data.end());
        return packet;
    }

    // LCP opened on the usual road, the peer asking for the given authentication.
    void OpenLcp(const Packet& authentication)
    {
        REQUIRE(link.PPP_Check_Output() == EFI_SUCCESS);
        const Packet request = Take();
        Packet options{1, 4, 0x05, 0xD4};
        options.insert(options.end(), authentication.begin(), authentication.end());
        Receive(Lcp, 1, 0x40, options);
        REQUIRE(Take()[2] == 2);
        Receive(Lcp, 2, request[3], {request.begin() + 6, request.end()});
        REQUIRE(link.lcp.LCPCurrentState == PppState::Opened);
    }
};

} // namespace

TEST_CASE("LCP asks for its MRU and magic number, acks a good request and opens only on the answer to its request")
{
    Link peer;
    REQUIRE(peer.link.PPP_Check_Output() == EFI_SUCCESS);
    const Packet request = peer.Take();
    CHECK(request == Link::Expected(Lcp, 1, 1, {1, 4, 0x05, 0xD4, 5, 6, 0x11, 0x22, 0x33, 0x44}));

    const Packet asked{1, 4, 0x05, 0xD4, 3, 5, 0xC2, 0x23, 5, 5, 6, 0x55, 0x66, 0x77, 0x88};
    peer.Receive(Lcp, 1, 0x21, asked);
    CHECK(peer.Take() == Link::Expected(Lcp, 2, 0x21, asked));
    CHECK(peer.link.PppAuthChoice == PppAuthentication::Chap);
    CHECK(peer.link.lcp.LCPCurrentState == PppState::AckSent);

    peer.Receive(Lcp, 2, 0x77, {request.begin() + 6, request.end()});
    CHECK(peer.link.lcp.LCPCurrentState == PppState::AckSent);
    peer.Receive(Lcp, 2, request[3], {request.begin() + 6, request.end()});
    CHECK(peer.link.lcp.LCPCurrentState == PppState::Opened);

    // The magic number that was asked for is the one that the echo carries.
    peer.Receive(Lcp, 9, 3, {0x55, 0x66, 0x77, 0x88, 'h', 'i'});
    CHECK(peer.Take() == Link::Expected(Lcp, 10, 3, {0x11, 0x22, 0x33, 0x44, 'h', 'i'}));
    peer.Receive(Lcp, 9, 4, {});
    CHECK(peer.sent.empty());
}

TEST_CASE("LCP in Ack-Sent that cannot ack the peer's next request goes back to Req-Sent")
{
    Link peer;
    REQUIRE(peer.link.PPP_Check_Output() == EFI_SUCCESS);
    peer.Take();
    const Packet asked{1, 4, 0x05, 0xD4};
    peer.Receive(Lcp, 1, 0x21, asked);
    CHECK(peer.Take() == Link::Expected(Lcp, 2, 0x21, asked));
    REQUIRE(peer.link.lcp.LCPCurrentState == PppState::AckSent);

    sim::FailAllocations(0);
    peer.Receive(Lcp, 1, 0x22, asked);
    sim::StopFailingAllocations();
    CHECK(peer.sent.empty());
    CHECK(peer.link.lcp.LCPCurrentState == PppState::ReqSent);
}

TEST_CASE("LCP naks what it cannot use, rejects what it does not know, and drops options that overrun")
{
    struct Case {
        const char* what;
        Packet options;
        uint8_t code; // 0: nothing is sent
        Packet answer;
        PppAuthentication choice;
    };
    for (const Case& each : {
             Case{"PAP", {3, 4, 0xC0, 0x23}, 2, {3, 4, 0xC0, 0x23}, PppAuthentication::Pap},
             Case{"another protocol", {3, 4, 0xC1, 0x23}, 3, {3, 4, 0xC0, 0x23}, PppAuthentication::None},
             Case{"CHAP without MD5", {3, 5, 0xC2, 0x23, 0x80}, 3, {3, 5, 0xC2, 0x23, 5}, PppAuthentication::None},
             Case{"unknown and naked", {13, 3, 1, 3, 4, 0xC1, 0x23}, 3, {3, 4, 0xC0, 0x23}, PppAuthentication::None},
             Case{"quality protocol",
                  {4, 8, 0xC0, 0x25, 0, 0, 0, 10},
                  4,
                  {4, 8, 0xC0, 0x25, 0, 0, 0, 10},
                  PppAuthentication::None},
             Case{"option overruns", {1, 8, 0x05, 0xD4}, 0, {}, PppAuthentication::None},
             Case{"option too short", {5, 1}, 0, {}, PppAuthentication::None},
             Case{"MRU of three bytes", {1, 5, 0x05, 0xD4, 0}, 0, {}, PppAuthentication::None},
         }) {
        CAPTURE(each.what);
        Link peer;
        // A choice left from an earlier request does not stand.
        peer.link.PppAuthChoice = PppAuthentication::Chap;
        peer.Receive(Lcp, 1, 9, each.options);
        if (each.code == 0) {
            CHECK(peer.sent.empty());
            continue;
        }
        CHECK(peer.Take() == Link::Expected(Lcp, each.code, 9, each.answer));
        CHECK(peer.link.PppAuthChoice == each.choice);
        CHECK(peer.link.lcp.LCPCurrentState == (each.code == 2 ? PppState::AckSent : PppState::ReqSent));
    }

    Link peer;
    peer.Receive(Lcp, 1, 9, {5, 6, 0x11, 0x22, 0x33, 0x44});
    const Packet nak = peer.Take();
    REQUIRE(nak.size() == 12);
    CHECK(Packet(nak.begin(), nak.begin() + 8) == Packet{0xC0, 0x21, 3, 9, 0, 10, 5, 6});
    CHECK(Packet(nak.begin() + 8, nak.end()) != Packet{0x11, 0x22, 0x33, 0x44});
}

TEST_CASE("a Nak or Reject of the own request brings a new request with the peer's MRU or without the option")
{
    Link peer;
    REQUIRE(peer.link.PPP_Check_Output() == EFI_SUCCESS);
    Packet request = peer.Take();
    peer.Receive(Lcp, 3, 0x55, {1, 4, 0x05, 0x78});
    CHECK(peer.sent.empty());
    peer.Receive(Lcp, 3, request[3], {1, 4, 0x05, 0x78});
    request = peer.Take();
    CHECK(Packet(request.begin() + 6, request.begin() + 10) == Packet{1, 4, 0x05, 0x78});
    peer.Receive(Lcp, 4, request[3], {5, 6, 0x11, 0x22, 0x33, 0x44});
    CHECK(peer.Take() == Link::Expected(Lcp, 1, request[3] + 1, {1, 4, 0x05, 0x78}));
    CHECK(peer.link.lcp.LCPCurrentState == PppState::ReqSent);

    // A Code-Reject stops the link, a Terminate-Request is acked and remembered.
    peer.Receive(Lcp, 5, 0x60, {});
    CHECK(peer.Take() == Link::Expected(Lcp, 6, 0x60, {}));
    CHECK(peer.link.peerTerminated);
    peer.Receive(Lcp, 7, 0x61, {0x0C, 1, 0, 4});
    CHECK(peer.link.lcp.LCPCurrentState == PppState::Stopped);
}

TEST_CASE("an unknown protocol gets a Protocol-Reject cut to the MRU, and IP only sets the current protocol")
{
    Link peer;
    Packet unknown{0x00, 0x57, 0x60, 0x33, 0, 0};
    unknown.resize(SessionPayloadLimit, 0xAB);
    peer.link.PPP_Interpret({unknown.data(), unknown.size()});
    const Packet reject = peer.Take();
    CHECK(Packet(reject.begin(), reject.begin() + 4) == Packet{0xC0, 0x21, 8, 0x33});
    CHECK(Packet(reject.begin() + 6, reject.begin() + 10) == Packet{0x00, 0x57, 0x60, 0x33});
    CHECK(reject.size() == 2 + PppMru);
    CHECK(((reject[4] << 8 | reject[5]) == PppMru));

    const uint8_t ip[] = {0x21, 0x45, 0, 0, 20};
    peer.link.PPP_Interpret(ip);
    CHECK(peer.sent.empty());
    CHECK(peer.link.currentProtocol == 0x0021);

    // A length beyond the payload, and one under 4, are dropped.
    const uint8_t overlong[] = {0xC0, 0x21, 1, 1, 0, 40, 1, 4, 5, 0xD4};
    const uint8_t short_[] = {0xC0, 0x21, 1, 1, 0, 3};
    peer.link.PPP_Interpret(overlong);
    peer.link.PPP_Interpret(short_);
    CHECK(peer.sent.empty());
}

TEST_CASE("PAP sends the whole credentials once LCP is open, its Ack authenticates and its Nak refuses, also when "
          "it answers a request that was sent again since")
{
    for (const auto& each : {std::pair{true, false}, {false, false}, {true, true}, {false, true}}) {
        const bool accepted = each.first, resent = each.second;
        CAPTURE(accepted);
        CAPTURE(resent);
        Link peer{"user123", "secret123"};
        peer.OpenLcp({3, 4, 0xC0, 0x23});
        CHECK(peer.link.PppAuthChoice == PppAuthentication::Pap);
        peer.link.phase = PppPhase::Pap;
        REQUIRE(peer.link.PPP_Check_Output() == EFI_SUCCESS);
        const Packet request = peer.Take();
        Packet data{7, 'u', 's', 'e', 'r', '1', '2', '3', 9, 's', 'e', 'c', 'r', 'e', 't', '1', '2', '3'};
        CHECK(request == Link::Expected(Pap, 1, request[3], data));
        CHECK(request.size() == 24);
        if (resent) {
            peer.link.ResendUnanswered();
            const Packet again = peer.Take();
            CHECK(again[3] != request[3]);
            CHECK(Packet(again.begin() + 4, again.end()) == Packet(request.begin() + 4, request.end()));
        }
        peer.Receive(Pap, accepted ? 2 : 3, static_cast<uint8_t>(request[3] - 1), {});
        peer.Receive(Pap, accepted ? 2 : 3, static_cast<uint8_t>(request[3] + (resent ? 2 : 1)), {});
        CHECK(!peer.link.authenticated);
        peer.Receive(Pap, accepted ? 2 : 3, request[3], {});
        CHECK(peer.link.authenticated == accepted);
        CHECK(peer.link.pap.state == (accepted ? PapState::Acknowledged : PapState::Refused));
        CHECK(peer.link.ipcp.IPCPCurrentState == (accepted ? PppState::ReqSent : PppState::Initial));
    }

    const std::string forty(40, 'n');
    Link peer{(forty + "cut").c_str(), "p"};
    CHECK(peer.link.pap.peerIdLength == 40);
    CHECK(peer.link.chap.nameLength == 40);
}

TEST_CASE("CHAP answers a challenge with the MD5 of identifier, secret and challenge, and only on an open link")
{
    Link peer{"client", "wordpass"};
    const Packet challenge{16, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 's', 'r', 'v'};
    peer.Receive(Chap, 1, 7, challenge);
    CHECK(peer.sent.empty());

    peer.OpenLcp({3, 5, 0xC2, 0x23, 5});
    peer.link.phase = PppPhase::Chap;
    CHECK(peer.link.PPP_Check_Output() == EFI_SUCCESS);
    peer.Receive(Chap, 1, 7, challenge);
    Packet hashed{7};
    hashed.insert(hashed.end(), {'w', 'o', 'r', 'd', 'p', 'a', 's', 's'});
    hashed.insert(hashed.end(), challenge.begin() + 1, challenge.begin() + 17);
    const Md5Digest digest = MD5_Digest({hashed.data(), hashed.size()});
    Packet response{16};
    response.insert(response.end(), digest.begin(), digest.end());
    response.insert(response.end(), {'c', 'l', 'i', 'e', 'n', 't'});
    CHECK(peer.Take() == Link::Expected(Chap, 2, 7, response));

    peer.Receive(Chap, 1, 8, {40, 1, 2});
    CHECK(peer.sent.empty());
    peer.Receive(Chap, 3, 7, {});
    CHECK(peer.link.authenticated);
    CHECK(peer.link.ipcp.IPCPCurrentState == PppState::ReqSent);
}

TEST_CASE("IPCP asks for its addresses, takes the peer's Nak, drops rejected DNS options and never takes the "
          "peer's own address")
{
    Link peer;
    peer.OpenLcp({});
    peer.link.ipcp.IPCPCurrentState = PppState::ReqSent;
    peer.link.phase = PppPhase::Network;
    REQUIRE(peer.link.PPP_Check_Output() == EFI_SUCCESS);
    Packet request = peer.Take();
    CHECK(request == Link::Expected(Ipcp, 1, request[3], {3, 6, 0, 0, 0, 0, 129, 6, 0, 0, 0, 0, 131, 6, 0, 0, 0, 0}));

    peer.Receive(Ipcp, 1, 0x30, {3, 6, 10, 0, 0, 1, 130, 6, 1, 2, 3, 4});
    CHECK(peer.Take() == Link::Expected(Ipcp, 4, 0x30, {130, 6, 1, 2, 3, 4}));
    peer.Receive(Ipcp, 1, 0x31, {3, 6, 10, 0, 0, 1});
    CHECK(peer.Take() == Link::Expected(Ipcp, 2, 0x31, {3, 6, 10, 0, 0, 1}));
    CHECK(peer.link.ipcp.IPCPCurrentState == PppState::AckSent);
    CHECK(peer.link.ipcp.address == EFI_IPv4_ADDRESS{});

    peer.Receive(Ipcp, 3, request[3], {3, 6, 10, 0, 0, 2, 129, 6, 10, 0, 0, 53, 200, 3, 0});
    request = peer.Take();
    CHECK(request ==
          Link::Expected(Ipcp, 1, request[3], {3, 6, 10, 0, 0, 2, 129, 6, 10, 0, 0, 53, 131, 6, 0, 0, 0, 0}));
    peer.Receive(Ipcp, 4, request[3], {131, 6, 0, 0, 0, 0});
    request = peer.Take();
    CHECK(request == Link::Expected(Ipcp, 1, request[3], {3, 6, 10, 0, 0, 2, 129, 6, 10, 0, 0, 53}));
    peer.Receive(Ipcp, 2, request[3], {request.begin() + 6, request.end()});
    CHECK(peer.link.ipcp.IPCPCurrentState == PppState::Opened);
    CHECK(peer.link.ipcp.address == EFI_IPv4_ADDRESS{{10, 0, 0, 2}});
    CHECK(peer.link.ipcp.primaryDns == EFI_IPv4_ADDRESS{{10, 0, 0, 53}});

    // A repeated Ack of a request that is answered already changes nothing.
    peer.Receive(Ipcp, 2, request[3], {request.begin() + 6, request.end()});
    CHECK(peer.sent.empty());
    CHECK(peer.link.ipcp.IPCPCurrentState == PppState::Opened);
}

TEST_CASE("a Reject of the IPCP address option stops IPCP and LCP, or on an open link terminates IPCP")
{
    Link peer;
    peer.OpenLcp({});
    peer.link.ipcp.IPCPCurrentState = PppState::ReqSent;
    peer.link.phase = PppPhase::Network;
    REQUIRE(peer.link.PPP_Check_Output() == EFI_SUCCESS);
    const Packet request = peer.Take();
    peer.Receive(Ipcp, 4, request[3], {3, 6, 0, 0, 0, 0});
    CHECK(peer.sent.empty());
    CHECK(peer.link.ipcp.IPCPCurrentState == PppState::Stopped);
    CHECK(peer.link.lcp.LCPCurrentState == PppState::Stopped);

    // On an open link (here one whose last request is still unanswered) IPCP ends with a Terminate-Request of its own.
    Link open;
    open.OpenLcp({});
    open.link.ipcp.IPCPCurrentState = PppState::ReqSent;
    open.link.phase = PppPhase::Network;
    REQUIRE(open.link.PPP_Check_Output() == EFI_SUCCESS);
    const Packet unanswered = open.Take();
    open.link.ipcp.IPCPCurrentState = PppState::Opened;
    open.Receive(Ipcp, 4, unanswered[3], {3, 6, 0, 0, 0, 0});
    CHECK(open.Take() == Link::Expected(Ipcp, 5, static_cast<uint8_t>(unanswered[3] + 1), {}));
    CHECK(open.link.ipcp.IPCPCurrentState == PppState::Stopping);
    CHECK(open.link.lcp.LCPCurrentState == PppState::Opened);
}

TEST_CASE("a peer's request on an open link is answered after the own new request, in LCP and in IPCP")
{
    Link peer;
    peer.OpenLcp({});
    peer.Receive(Lcp, 1, 0x50, {1, 4, 0x05, 0xD4});
    CHECK(peer.Take() ==
          Link::Expected(Lcp, 1, peer.link.lcp.requestIdentifier, {1, 4, 0x05, 0xD4, 5, 6, 0x11, 0x22, 0x33, 0x44}));
    CHECK(peer.Take() == Link::Expected(Lcp, 2, 0x50, {1, 4, 0x05, 0xD4}));
    CHECK(peer.link.lcp.LCPCurrentState == PppState::AckSent);
    peer.Receive(Lcp, 2, peer.link.lcp.requestIdentifier, {1, 4, 0x05, 0xD4, 5, 6, 0x11, 0x22, 0x33, 0x44});
    REQUIRE(peer.link.lcp.LCPCurrentState == PppState::Opened);

    // A malformed request gets nothing, not even the own request.
    peer.Receive(Lcp, 1, 0x51, {1, 8, 0x05, 0xD4});
    CHECK(peer.sent.empty());
    CHECK(peer.link.lcp.LCPCurrentState == PppState::Opened);

    peer.link.ipcp.IPCPCurrentState = PppState::ReqSent;
    peer.link.phase = PppPhase::Network;
    REQUIRE(peer.link.PPP_Check_Output() == EFI_SUCCESS);
    Packet request = peer.Take();
    peer.Receive(Ipcp, 1, 0x60, {3, 6, 10, 0, 0, 1});
    peer.Take();
    peer.Receive(Ipcp, 2, request[3], {request.begin() + 6, request.end()});
    REQUIRE(peer.link.ipcp.IPCPCurrentState == PppState::Opened);

    // The new request still carries the DNS address that the peer's request changes.
    peer.Receive(Ipcp, 1, 0x61, {3, 6, 10, 0, 0, 1, 129, 6, 10, 0, 0, 99});
    request = peer.Take();
    CHECK(request == Link::Expected(Ipcp, 1, request[3], {3, 6, 0, 0, 0, 0, 129, 6, 0, 0, 0, 0, 131, 6, 0, 0, 0, 0}));
    CHECK(peer.Take() == Link::Expected(Ipcp, 2, 0x61, {3, 6, 10, 0, 0, 1, 129, 6, 10, 0, 0, 99}));
    CHECK(peer.link.ipcp.IPCPCurrentState == PppState::AckSent);
    CHECK(peer.link.ipcp.primaryDns == EFI_IPv4_ADDRESS{{10, 0, 0, 99}});
}

TEST_CASE("MD5 gives the digests of its reference")
{
    const auto hex = [](const Md5Digest& digest) {
        std::string text;
        for (const uint8_t byte : digest)
            text += "0123456789abcdef"[byte >> 4], text += "0123456789abcdef"[byte & 15];
        return text;
    };
    const auto of = [&](std::string_view text) { return hex(MD5_Digest(BytesOfRange(text))); };
    CHECK(of("") == "d41d8cd98f00b204e9800998ecf8427e");
    CHECK(of("abc") == "900150983cd24fb0d6963f7d28e17f72");
    CHECK(of("12345678901234567890123456789012345678901234567890123456789012345678901234567890") ==
          "57edf4a22be3c955ac49da2e2107b67a");
    CHECK(of(std::string(1'000'000, 'a')) == "7707d6ae4e027c70eea2a935c2296f21");
}
