// Servers that are silent, refuse, vanish or answer wrongly: each try ends in its status in bounded time, closes
// what it opened, and the next try works.
#include "tests/firmware/clock.h"
#include "tests/firmware/events.h"
#include "tests/host/net/road.h"

using namespace net_test;

namespace {

// Measures on the simulator's clock from the moment it is constructed, so it has to be declared
// right before the call it times. Seconds() rounds down: 1.2 seconds count as 1.
struct Elapsed {
    uint64_t start = sim::Microseconds();
    uint64_t Seconds() const { return (sim::Microseconds() - start) / 1'000'000; }
};

// Takes the event count from before the work, because the surroundings may hold events of their
// own. Children and receives must be down to zero, so a test has to free its DNS and HTTP sessions
// before it calls this.
void CheckAllClosed(size_t events)
{
    CHECK(sim::LiveNetworkChildren() == 0);
    CHECK(sim::UnrecycledReceives() == 0);
    CHECK(sim::OpenEventCount() == events);
}

} // namespace

TEST_CASE("a DHCP server that stays silent ends the lease in ten seconds, and the next try is bound")
{
    HttpServer http;
    Road road;
    const size_t events = sim::OpenEventCount();
    road.nic->dhcpAnswers = false;
    auto& cable = Client().cable;
    const EFI_HANDLE controller = road.Controller(EFI_DHCP4_SERVICE_BINDING_PROTOCOL_GUID);
    const Elapsed elapsed;
    CHECK(cable.Start(&cable, controller, &road.lease) == EFI_TIMEOUT);
    CHECK(elapsed.Seconds() == 10);
    // After a time-out the lease holds no route table, so there is nothing to free before the same
    // structure is used again.
    CHECK(road.lease.RouteTable == nullptr);
    CheckAllClosed(events);

    road.nic->dhcpAnswers = true;
    REQUIRE(cable.Start(&cable, controller, &road.lease) == EFI_SUCCESS);
    CHECK(road.lease.ClientAddress == road.nic->leaseAddress);
    CHECK(cable.Start(&cable, nullptr, &road.lease) == EFI_INVALID_PARAMETER);
    // The table from a successful start is the caller's to free, and this is done before the next
    // start fills the lease again.
    FreePoolAndNull(road.lease.RouteTable);

    // An interface that another driver has bound gives its lease at once.
    road.nic->alreadyBound = true;
    // With the DHCP server silent again, success can come from the existing binding alone.
    road.nic->dhcpAnswers = false;
    const Elapsed bound;
    REQUIRE(cable.Start(&cable, controller, &road.lease) == EFI_SUCCESS);
    // Compared in microseconds because Seconds() would give 0 for anything shorter than a full
    // second.
    CHECK(sim::Microseconds() - bound.start < 1000);
    CHECK(road.lease.RouteTable[0].GatewayAddress == road.nic->leaseRouter);
    CHECK(cable.Stop(&cable) == EFI_SUCCESS);
    CheckAllClosed(events);
}

TEST_CASE("DNS answers that do not fit the query give 1, a silent server a time-out, a late answer is passed over, "
          "a lost query is sent again")
{
    enum class Server {
        Silent,
        NoRecursion,
        NameError,
        NotAResponse,
        StaleFirst,
        Repeated,
        LosesTwo,
        AnswersFirstLate
    };
    // The expected time is in whole simulated seconds, and queries counts the datagrams that reach
    // the server, the first one included.
    struct Case {
        Server server;
        EFI_STATUS expected;
        uint64_t seconds;
        size_t queries;
    };
    HttpServer http;
    Road road;
    road.Lease();
    const size_t events = sim::OpenEventCount();
    // Together the rows pin down the resending. An answer 1.2 seconds after the first query finds
    // two queries sent, an answer to the third query arrives in the fourth second, and silence
    // ends after 10 seconds with four queries sent.
    for (const Case& each :
         {Case{Server::Silent, EFI_TIMEOUT, 10, 4}, Case{Server::NoRecursion, DnsNoUsableAnswer, 0, 1},
          Case{Server::NameError, DnsNoUsableAnswer, 0, 1}, Case{Server::NotAResponse, DnsNoUsableAnswer, 0, 1},
          Case{Server::StaleFirst, EFI_SUCCESS, 0, 1}, Case{Server::LosesTwo, EFI_SUCCESS, 3, 3},
          Case{Server::AnswersFirstLate, EFI_SUCCESS, 1, 2}, Case{Server::Repeated, EFI_SUCCESS, 0, 1}}) {
        CAPTURE(static_cast<int>(each.server));
        std::vector<std::vector<uint8_t>> queries;
        road.nic->udpServer = [&](const sim::Datagram& query, const auto& reply) {
            queries.push_back(query.data);
            const auto good = DnsReply(query.data, UpdateServer);
            switch (each.server) {
            case Server::Silent:
                return;
            case Server::LosesTwo:
                if (queries.size() > 2)
                    reply(good, 1);
                return;
            case Server::AnswersFirstLate:
                // The answer to the first copy comes just after the second was sent.
                if (queries.size() == 1)
                    reply(good, 1'200);
                return;
            // In the flags 0x8000 marks a response, 0x0080 says that recursion is available, and
            // the low four bits hold the error. So 0x8100 lacks recursion, 0x8183 carries error 3,
            // a name that does not exist, and 0x0180 is no response at all.
            case Server::NoRecursion:
                return reply(DnsReply(query.data, UpdateServer, 0x8100), 1);
            case Server::NameError:
                return reply(DnsReply(query.data, UpdateServer, 0x8183), 1);
            case Server::NotAResponse:
                return reply(DnsReply(query.data, UpdateServer, 0x0180), 1);
            case Server::StaleFirst: {
                // Changes the low byte of the identifier. A reply with a foreign identifier must
                // be passed over while the client goes on listening, unlike the three cases above,
                // whose identifier matches and which end the query at once.
                auto stale = good;
                stale[1] ^= 0x5A;
                reply(stale, 1);
                return reply(good, 2);
            }
            // The second copy can arrive when the client already has its address. A receive left
            // behind by it would show in CheckAllClosed.
            case Server::Repeated:
                reply(good, 1);
                return reply(good, 1);
            }
        };
        // The address is shared by all cases, so it is cleared here; otherwise the result of an
        // earlier success could pass for this one's.
        NetClientAddresses.RemoteAddress = {};
        const Elapsed elapsed;
        CHECK(road.Resolve() == each.expected);
        CHECK(elapsed.Seconds() == each.seconds);
        // Holds in both directions: a success stores the server's address, and a failure must not.
        CHECK((NetClientAddresses.RemoteAddress == UpdateServer) == (each.expected == EFI_SUCCESS));
        CHECK(queries.size() == each.queries);
        // A resent query must be the same byte for byte, identifier included, or the late answer
        // to the first copy would not match.
        for (const auto& again : queries)
            CHECK(again == queries.front());
    }
    CHECK(road.Resolve("a..b") == EFI_INVALID_PARAMETER);
    // A session that is initialised but not connected has to refuse a lookup, and a connect
    // without controller and lease must fail too.
    DNS_DATA* unconnected = nullptr;
    REQUIRE(Client().dns.DNSInit(&Client().dns, &unconnected, &road.lease.SubnetMask) == EFI_SUCCESS);
    CHECK(Client().dns.GetIPbyName(&Client().dns, unconnected, UpdateHost) == EFI_NOT_STARTED);
    CHECK(Client().dns.DNSConnect(&Client().dns, nullptr, nullptr, unconnected) == EFI_ABORTED);
    DNS_Free(unconnected);
    // The exchange leaves null in the road, so the freed session cannot be reached through it
    // again. Both sessions must be gone before the children are counted.
    DNS_Free(std::exchange(road.dns, nullptr));
    CheckAllClosed(events);
}

TEST_CASE("after a missing file the next request of the session gets its own response, not the rest of the last")
{
    Road road;
    road.Lease();
    REQUIRE(road.Resolve() == EFI_SUCCESS);
    const std::vector<uint8_t> image = PseudoRandomBytes(3000);
    road.http.files["/r.zip"] = MakeZip("R.ROM", image);
    // The page that comes with the refusal arrives after its header.
    road.http.chunk = 16;
    REQUIRE(road.Connect() == EFI_SUCCESS);
    void* unpacked = nullptr;
    size_t size = 0;
    CHECK(road.Download("/none.zip", &unpacked, &size) == HttpFailure);
    REQUIRE(road.Download("/r.zip", &unpacked, &size) == EFI_SUCCESS);
    CHECK(std::vector<uint8_t>(static_cast<uint8_t*>(unpacked), static_cast<uint8_t*>(unpacked) + size) == image);

    // One connection for the refused request and a new one for the next. On the old connection the
    // rest of the refusal's page could still arrive and be taken for the new response.
    CHECK(road.http.connections == 2);

    // A connection dropped after a refusal has nothing left to close.
    CHECK(road.Download("/none.zip", &unpacked, &size) == HttpFailure);
    CHECK(Client().http.HTTPDisconnect(&Client().http, road.session) == EFI_SUCCESS);
    CHECK(sim::LiveNetworkChildren() == 1); // the DNS child
}

TEST_CASE("HTTP: a missing file, a missing length, a silent or refusing server and a spoilt archive all fail")
{
    HttpServer unused;
    UpdateNetwork(unused);
    enum class Fault { NotFound, WithoutLength, Silent, BadCrc, Truncated };
    struct Case {
        Fault fault;
        EFI_STATUS expected;
        uint64_t seconds;
    };
    for (const Case& each : {Case{Fault::NotFound, HttpFailure, 0}, Case{Fault::WithoutLength, HttpFailure, 0},
                             Case{Fault::Silent, EFI_TIMEOUT, 30}, Case{Fault::BadCrc, EFI_CRC_ERROR, 0},
                             Case{Fault::Truncated, EFI_CONNECTION_FIN, 0}}) {
        CAPTURE(static_cast<int>(each.fault));
        const std::vector<uint8_t> image = PseudoRandomBytes(5000);
        const size_t events = sim::OpenEventCount();
        {
            // The road lives in this inner block, so its destructor has run before CheckAllClosed
            // compares with the count taken ahead of it.
            Road road;
            road.Lease();
            REQUIRE(road.Resolve() == EFI_SUCCESS);
            road.http.files["/r.zip"] = MakeZip("R.ROM", image, each.fault == Fault::BadCrc);
            road.http.withoutLength = each.fault == Fault::WithoutLength;
            road.http.silent = each.fault == Fault::Silent;
            REQUIRE(road.Connect() == EFI_SUCCESS);
            // The server promises 100 bytes, sends 9 and closes. It is put in place after the
            // first connect, so a second connect is needed to reach it.
            if (each.fault == Fault::Truncated) {
                road.nic->tcpServer = [](const EFI_IPv4_ADDRESS&, uint16_t, sim::TcpConnection& connection) {
                    connection.onData = [](sim::TcpConnection& connection) {
                        connection.Send(TextBytes("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nonly this"));
                        connection.Close(2);
                    };
                    return sim::TcpListen::Accept;
                };
                REQUIRE(Client().http.HTTPConnect(&Client().http,
                                                  road.Controller(EFI_TCP4_SERVICE_BINDING_PROTOCOL_GUID), &road.lease,
                                                  road.session) == EFI_SUCCESS);
            }
            const auto before = ViewOf(Client().download.FileName);
            // A copy of the characters, since the view would show whatever a failed download wrote
            // there. The name must be the same afterwards.
            const std::u16string name{before};
            void* unpacked = nullptr;
            size_t size = 0;
            const Elapsed elapsed;
            CHECK(road.Download(each.fault == Fault::NotFound ? "/none.zip" : "/r.zip", &unpacked, &size) ==
                  each.expected);
            CHECK(elapsed.Seconds() == each.seconds);
            CHECK(ViewOf(Client().download.FileName) == name);
        }
        CheckAllClosed(events);
    }

    Road road;
    road.Lease();
    REQUIRE(road.Resolve() == EFI_SUCCESS);
    const size_t events = sim::OpenEventCount();
    road.nic->tcpServer = [](const EFI_IPv4_ADDRESS&, uint16_t, sim::TcpConnection&) { return sim::TcpListen::Refuse; };
    CHECK(road.Connect() == EFI_CONNECTION_REFUSED);
    road.nic->tcpServer = [](const EFI_IPv4_ADDRESS&, uint16_t, sim::TcpConnection&) { return sim::TcpListen::Silent; };
    // The session of the refused attempt is released and its pointer set to null before the next
    // attempt makes its own.
    HTTP_Free(std::exchange(road.session, nullptr));
    const Elapsed elapsed;
    CHECK(road.Connect() == EFI_TIMEOUT);
    CHECK(elapsed.Seconds() == 15);
    HTTP_Free(std::exchange(road.session, nullptr));
    DNS_Free(std::exchange(road.dns, nullptr));
    CheckAllClosed(events);
    // Puts the working server back, so that the last status comes from the cleared session and not
    // from a server that stays silent.
    road.http.Attach(*road.nic);
    Client().download.HttpSession = nullptr;
    // Null output pointers are passed on purpose: the missing session is what has to be reported.
    CHECK(road.Download("/r.zip", nullptr, nullptr) == EFI_NOT_READY);
}
