// PPPoE over the simulated interface against a scripted access concentrator: discovery, the session with each kind
// of authentication, the record of the open session, and the ways a session fails.
#include "common/services.h"
#include "tests/firmware/clock.h"
#include "tests/firmware/events.h"
#include "tests/firmware/hardware.h"
#include "tests/firmware/machine.h"
#include "tests/host/net/client.h"
#include "tests/host/net/pppoe_peer.h"
#include "tests/host/support/test.h"
#include "update/net/pppoe_service.h"

#include <cstring>

using namespace net_test;

namespace {

struct Pppoe {
    PppoePeer peer;
    sim::NetworkInterface& nic;
    PPPOE_CONFIG config{};
    PPPOE_SERVICE* service = nullptr;
    VELK_PPPOE_PROTOCOL& protocol = Client().pppoe;

    Pppoe() : nic{Interface()} {}

    static sim::NetworkInterface& Interface() { return TheInterface(); }

    EFI_STATUS Start(const char* user = "user123", const char* password = "secret123")
    {
        peer.Attach(nic);
        std::strncpy(config.Login_Name, user, PppoeCredentialLength);
        std::strncpy(config.Login_Password, password, PppoeCredentialLength);
        size_t count = 0;
        EFI_HANDLE* handles = nullptr;
        REQUIRE(protocol.DeviceHandle(&protocol, &count, &handles) == EFI_SUCCESS);
        REQUIRE(count == 1);
        const EFI_HANDLE controller = handles[0];
        FreePoolBuffer(handles);
        return protocol.PPPOEInit(&protocol, controller, &service, &config);
    }

    EFI_STATUS Discover() { return protocol.Discovery(&protocol, service); }

    EFI_STATUS Session(EFI_IPv4_ADDRESS& local, EFI_IPv4_ADDRESS& dns)
    {
        return protocol.Session(&protocol, service, &local, &dns);
    }

    EFI_STATUS Stop() { return protocol.Stop(&protocol, service); }

    ~Pppoe() { FreePoolBuffer(config.ServiceName); }
};

uint64_t Milliseconds()
{
    return sim::Microseconds() / 1000;
}

} // namespace

TEST_CASE("a session opens with PAP, with CHAP and without authentication, also when the first LCP request is lost "
          "or every frame comes twice, or frames sent together come the other way round")
{
    struct Case {
        PeerAuthentication authentication;
        bool dropsFirstLcpRequest;
        bool repeatsFrames;
        bool reordersFrames;
    };
    for (const Case& each :
         {Case{PeerAuthentication::Pap, false, false, false}, Case{PeerAuthentication::Chap, false, false, false},
          Case{PeerAuthentication::None, false, false, false}, Case{PeerAuthentication::Pap, true, false, false},
          Case{PeerAuthentication::Chap, true, false, false}, Case{PeerAuthentication::Pap, false, true, false},
          Case{PeerAuthentication::Chap, false, true, false}, Case{PeerAuthentication::Pap, false, false, true},
          Case{PeerAuthentication::Chap, false, false, true}, Case{PeerAuthentication::None, true, true, true}}) {
        CAPTURE(static_cast<int>(each.authentication));
        CAPTURE(each.dropsFirstLcpRequest);
        CAPTURE(each.repeatsFrames);
        CAPTURE(each.reordersFrames);
        Pppoe pppoe;
        pppoe.peer.authentication = each.authentication;
        pppoe.peer.dropsFirstLcpRequest = each.dropsFirstLcpRequest;
        pppoe.peer.repeatsFrames = each.repeatsFrames;
        pppoe.peer.reordersFrames = each.reordersFrames;
        REQUIRE(pppoe.Start() == EFI_SUCCESS);
        REQUIRE(pppoe.Discover() == EFI_SUCCESS);

        const auto& padi = pppoe.peer.received.front();
        CHECK(std::vector<uint8_t>(padi.begin(), padi.begin() + 6) == std::vector<uint8_t>(6, 0xFF));
        CHECK(std::vector<uint8_t>(padi.begin() + 20, padi.end()) ==
              std::vector<uint8_t>{1, 1, 0, 4, 'B', 'I', 'O', 'S', 1, 3, 0, 4, 1, 0, 0, 0});

        EFI_IPv4_ADDRESS local{}, dns{};
        REQUIRE(pppoe.Session(local, dns) == EFI_SUCCESS);
        CHECK(local == EFI_IPv4_ADDRESS{{10, 0, 0, 2}});
        CHECK(dns == EFI_IPv4_ADDRESS{{10, 0, 0, 53}});
        CHECK(pppoe.peer.ipcpOpened);
        CHECK(pppoe.peer.authenticated);

        auto* record = LocateProtocol<VelkPppoeData>();
        REQUIRE(record);
        const auto* bytes = reinterpret_cast<const uint8_t*>(record);
        CHECK(bytes[0] == 1);
        CHECK(std::memcmp(bytes + 1, pppoe.nic.mac.data(), 6) == 0);
        CHECK(std::memcmp(bytes + 7, pppoe.peer.mac.data(), 6) == 0);
        CHECK(std::vector<uint8_t>(bytes + 13, bytes + 22) ==
              std::vector<uint8_t>{0, 0x64, 0x88, 0x11, 0x00, 0x2A, 0x01, 0x21, 0x00});

        const size_t padts = pppoe.peer.padtCount;
        CHECK(pppoe.Stop() == EFI_SUCCESS);
        CHECK(pppoe.peer.padtCount == padts + 1);
        CHECK(LocateProtocol<VelkPppoeData>() == record);
        CHECK(bytes[0] == 0);
    }
}

TEST_CASE("discovery without an answer, or with another service, fails after six PADIs in about three seconds")
{
    for (const bool answers : {false, true}) {
        Pppoe pppoe;
        pppoe.peer.answersPadi = answers;
        pppoe.peer.serviceName = "OTHER";
        REQUIRE(pppoe.Start() == EFI_SUCCESS);
        const uint64_t start = Milliseconds();
        CHECK(pppoe.Discover() == EFI_UNSUPPORTED);
        CHECK(pppoe.peer.padiCount == 6);
        CHECK(Milliseconds() - start >= 2500);
        CHECK(Milliseconds() - start <= 3500);
        EFI_IPv4_ADDRESS local{}, dns{};
        const size_t frames = pppoe.peer.received.size();
        CHECK(pppoe.Session(local, dns) == EFI_NOT_READY);
        CHECK(pppoe.peer.received.size() == frames);
        CHECK(pppoe.Stop() == EFI_SUCCESS);
    }

    // Unanswered PADRs run out the same way.
    Pppoe pppoe;
    pppoe.peer.answersPadr = false;
    REQUIRE(pppoe.Start() == EFI_SUCCESS);
    CHECK(pppoe.Discover() == EFI_UNSUPPORTED);
    CHECK(pppoe.Stop() == EFI_SUCCESS);
}

TEST_CASE("offers and confirmations that do not fit the request are dropped, and discovery runs out")
{
    struct Case {
        const char* what;
        std::function<void(sim::Frame&)> spoil;
    };
    const auto onCode = [](uint8_t code, std::function<void(sim::Frame&)> change) {
        return [=](sim::Frame& frame) {
            if (frame[15] == code)
                change(frame);
        };
    };
    const auto findTag = [](sim::Frame& frame, uint16_t type) {
        for (size_t at = 20; at + 4 <= frame.size(); at += 4 + (frame[at + 2] << 8 | frame[at + 3])) {
            if ((frame[at] << 8 | frame[at + 1]) == type)
                return at;
        }
        FAIL("no such tag");
        return size_t{0};
    };
    // A Host-Uniq of two bytes before the right one.
    const auto shortHostUniq = [](sim::Frame& f) {
        const uint16_t length = static_cast<uint16_t>((f[18] << 8 | f[19]) + 6);
        f.insert(f.begin() + 20, {0x01, 0x03, 0x00, 0x02, 0xAB, 0xCD});
        f[18] = static_cast<uint8_t>(length >> 8), f[19] = static_cast<uint8_t>(length);
    };
    for (const Case& each : {
             Case{"the Host-Uniq of an earlier PADI", onCode(0x07, [&](sim::Frame& f) { f[findTag(f, 0x103) + 4]--; })},
             Case{"a PADO to everyone", onCode(0x07, [](sim::Frame& f) { std::fill_n(f.begin(), 6, 0xFF); })},
             Case{"a PADO with a session", onCode(0x07, [](sim::Frame& f) { f[17] = 1; })},
             Case{"a PADO without AC-Name", onCode(0x07, [&](sim::Frame& f) { f[findTag(f, 0x102) + 1] = 0x77; })},
             Case{"a PADO whose tags overrun", onCode(0x07, [](sim::Frame& f) { f[f.size() - 7] = 0x40; })},
             Case{"a PADS with an error and no session",
                  onCode(0x65, [&](sim::Frame& f) { f[16] = f[17] = 0, f[findTag(f, 0x102)] = 0x02; })},
             Case{"a PADS without session", onCode(0x65, [](sim::Frame& f) { f[16] = f[17] = 0; })},
             Case{"a PADS from another concentrator", onCode(0x65, [](sim::Frame& f) { f[11] ^= 1; })},
             Case{"a PADO with a Host-Uniq of two bytes", onCode(0x07, shortHostUniq)},
             Case{"a PADS with a Host-Uniq of two bytes", onCode(0x65, shortHostUniq)},
         }) {
        CAPTURE(each.what);
        Pppoe pppoe;
        pppoe.peer.spoilDiscovery = each.spoil;
        REQUIRE(pppoe.Start() == EFI_SUCCESS);
        const uint64_t start = Milliseconds();
        CHECK(pppoe.Discover() == EFI_UNSUPPORTED);
        CHECK(Milliseconds() - start <= 3500);
        CHECK(pppoe.Stop() == EFI_SUCCESS);
    }
}

TEST_CASE("a wrong password fails the session, Stop ends it with a PADT, and the next try opens")
{
    Pppoe::Interface();
    const size_t events = sim::OpenEventCount();
    for (const auto authentication : {PeerAuthentication::Pap, PeerAuthentication::Chap}) {
        CAPTURE(static_cast<int>(authentication));
        {
            Pppoe pppoe;
            pppoe.peer.authentication = authentication;
            REQUIRE(pppoe.Start("user123", "wrong") == EFI_SUCCESS);
            REQUIRE(pppoe.Discover() == EFI_SUCCESS);
            EFI_IPv4_ADDRESS local{}, dns{};
            CHECK(pppoe.Session(local, dns) == EFI_INVALID_PARAMETER);
            CHECK(pppoe.Stop() == EFI_SUCCESS);
            CHECK(pppoe.peer.padtCount == 1);
        }
        Pppoe pppoe;
        pppoe.peer.authentication = authentication;
        REQUIRE(pppoe.Start() == EFI_SUCCESS);
        REQUIRE(pppoe.Discover() == EFI_SUCCESS);
        EFI_IPv4_ADDRESS local{}, dns{};
        CHECK(pppoe.Session(local, dns) == EFI_SUCCESS);
        CHECK(pppoe.Stop() == EFI_SUCCESS);
    }
    CHECK(sim::UnrecycledReceives() == 0);
    CHECK(sim::OpenEventCount() == events);
    CHECK(sim::LiveNetworkChildren() == 0);
}

TEST_CASE("a peer that falls silent after the PADS ends the session in thirty seconds")
{
    Pppoe pppoe;
    pppoe.peer.silentAfterPads = true;
    REQUIRE(pppoe.Start() == EFI_SUCCESS);
    REQUIRE(pppoe.Discover() == EFI_SUCCESS);
    const uint64_t start = Milliseconds();
    EFI_IPv4_ADDRESS local{}, dns{};
    CHECK(pppoe.Session(local, dns) == EFI_TIMEOUT);
    CHECK(Milliseconds() - start >= 30'000);
    CHECK(Milliseconds() - start <= 31'000);
    // The unanswered request went out again every three seconds.
    size_t requests = 0;
    for (const auto& frame : pppoe.peer.received)
        requests += frame[12] == 0x88 && frame[13] == 0x64 && frame[20] == 0xC0 && frame[22] == 1;
    CHECK(requests >= 10);
    CHECK(pppoe.Stop() == EFI_SUCCESS);
}

TEST_CASE("the login name and password reach the peer and no log")
{
    // The board carries the debug texts to its log.
    sim::StartBoard();
    for (const auto authentication : {PeerAuthentication::Pap, PeerAuthentication::Chap}) {
        Pppoe pppoe;
        pppoe.peer.authentication = authentication;
        pppoe.peer.user = "Lname1";
        REQUIRE(pppoe.Start("Lname1", "Pwd-9x") == EFI_SUCCESS);
        REQUIRE(pppoe.Discover() == EFI_SUCCESS);
        EFI_IPv4_ADDRESS local{}, dns{};
        CHECK(pppoe.Session(local, dns) == EFI_INVALID_PARAMETER);
        CHECK(pppoe.Stop() == EFI_SUCCESS);
    }
    CHECK(sim::LogContains("PPP: authentication failed"));
    CHECK(!sim::LogContains("Lname1"));
    CHECK(!sim::LogContains("Pwd-9x"));
}

TEST_CASE("the server's PADT ends a session at once, one from another station or for another session is ignored")
{
    struct Case {
        bool fromServer;
        uint16_t sessionId;
        EFI_STATUS expected;
    };
    for (const Case& each :
         {Case{true, 0x2A01, EFI_ABORTED}, Case{false, 0x2A01, EFI_TIMEOUT}, Case{true, 0x2A02, EFI_TIMEOUT}}) {
        CAPTURE(each.fromServer);
        CAPTURE(each.sessionId);
        Pppoe pppoe;
        pppoe.peer.silentAfterPads = true;
        REQUIRE(pppoe.Start() == EFI_SUCCESS);
        REQUIRE(pppoe.Discover() == EFI_SUCCESS);
        const std::array<uint8_t, 6> stranger{0x02, 0xAC, 0x00, 0x00, 0x00, 0x07};
        const auto& source = each.fromServer ? pppoe.peer.mac : stranger;
        sim::Frame padt(pppoe.nic.mac.begin(), pppoe.nic.mac.end());
        padt.insert(padt.end(), source.begin(), source.end());
        padt.insert(padt.end(), {0x88, 0x63, 0x11, 0xA7, static_cast<uint8_t>(each.sessionId >> 8),
                                 static_cast<uint8_t>(each.sessionId), 0, 0});
        pppoe.nic.InjectFrame(padt, 500);
        const uint64_t start = Milliseconds();
        EFI_IPv4_ADDRESS local{}, dns{};
        CHECK(pppoe.Session(local, dns) == each.expected);
        CHECK(Milliseconds() - start < (each.expected == EFI_ABORTED ? 1'000u : 31'000u));
        CHECK(pppoe.Stop() == EFI_SUCCESS);
    }
}
