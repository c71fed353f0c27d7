// The road of an update over the cable: a lease, the server's name, its index and a release, as the utility walks it.
#include "common/services.h"
#include "tests/firmware/clock.h"
#include "tests/firmware/events.h"
#include "tests/host/net/client.h"
#include "tests/host/net/road.h"
#include "tests/host/net/servers.h"
#include "tests/host/support/test.h"

using namespace net_test;

namespace {

constexpr char IndexText[] = "<version> 401\n<release-date> 1/2/2019\n<path>/pub/x/Y101.zip\r\n"
                             "<version>\t403\n<release-date>15/3/2018\n<path>/pub/x/Y123.zip\r\n"
                             "<version> 402\n<release-date> 2/2/2019\n<path>/pub/x/Y102.zip\r\n";

} // namespace

TEST_CASE("the index and a release arrive over the cable, and the unpacked image passes its check")
{
    struct Case {
        bool closeAfterResponse;
        size_t chunk;
    };
    for (const Case& server : {Case{false, 0}, Case{true, 0}, Case{false, 700}}) {
        CAPTURE(server.closeAfterResponse);
        CAPTURE(server.chunk);
        HttpServer unused;
        UpdateNetwork(unused);
        const size_t events = sim::OpenEventCount();
        const std::vector<uint8_t> image = PseudoRandomBytes(300'000);
        {
            Road road;
            road.http.closeAfterResponse = server.closeAfterResponse;
            road.http.chunk = server.chunk;
            road.http.files["/idx/board.idx"] = TextBytes(IndexText);
            road.http.files["/pub/x/Y123 new.zip"] = MakeZip("Y123.ROM", image);

            road.Lease();
            CHECK(road.lease.ClientAddress == road.nic->leaseAddress);
            CHECK(road.lease.SubnetMask == road.nic->leaseMask);
            REQUIRE(road.lease.RouteTableSize == 1);
            CHECK(road.lease.RouteTable[0].GatewayAddress == road.nic->leaseRouter);
            CHECK(road.lease.RouteTable[0].SubnetMask == EFI_IPv4_ADDRESS{});

            REQUIRE(road.Resolve() == EFI_SUCCESS);
            CHECK(NetClientAddresses.RemoteAddress == UpdateServer);
            REQUIRE(road.Connect() == EFI_SUCCESS);

            auto& http = Client().http;
            REQUIRE(http.GetIdx(&http, road.session, UpdateHost, "/idx/board.idx") == EFI_SUCCESS);
            REQUIRE(road.session->EntryCount == 3);
            const IDX_DATA& newest = road.session->IdexDataptr[0];
            CHECK(newest.Version == 403);
            CHECK(ViewOf(newest.Name) == u"Y123.zip");
            CHECK(ViewOf(newest.ROMPath) == u"/pub/x");

            // The utility follows the download from a timer.
            struct Progress {
                uint64_t total = 0;
                uint64_t received = 0;
                bool ordered = true;
            } progress;
            EFI_EVENT timer = nullptr;
            REQUIRE(BootServices->CreateEvent(
                        EVT_TIMER | EVT_NOTIFY_SIGNAL, TPL_CALLBACK,
                        [](EFI_EVENT, void* context) {
                            auto& seen = *static_cast<Progress*>(context);
                            uint64_t total = 0, received = 0;
                            Client().download.GetProgress(&Client().download, &total, &received);
                            seen.ordered =
                                seen.ordered && received <= total && (received == 0 || received >= seen.received);
                            seen.total = std::max(seen.total, total);
                            seen.received = std::max(seen.received, received);
                        },
                        &progress, &timer) == EFI_SUCCESS);
            BootServices->SetTimer(timer, TimerPeriodic, 10'000);
            void* unpacked = nullptr;
            size_t size = 0;
            REQUIRE(road.Download("/pub/x/Y123 new.zip", &unpacked, &size) == EFI_SUCCESS);
            BootServices->CloseEvent(timer);
            CHECK(progress.ordered);
            if (server.chunk != 0) {
                CHECK(progress.total == road.http.files["/pub/x/Y123 new.zip"].size());
                CHECK(progress.received > 0);
            }
            REQUIRE(size == image.size());
            CHECK(std::memcmp(unpacked, image.data(), size) == 0);
            CHECK(ViewOf(Client().download.FileName) == u"Y123.ROM");
            CHECK(ViewOf(road.session->outFileName) == u"Y123.ROM");

            REQUIRE(road.http.requests.size() == 2);
            CHECK(road.http.requests[1] == "GET /pub/x/Y123%20new.zip HTTP/1.1\r\nAccept: */*\r\n"
                                           "Accept-Encoding: identity\r\nHost: update.example.invalid\r\n"
                                           "Connection: Keep-Alive\r\n\r\n");
            CHECK(road.http.connections == (server.closeAfterResponse ? 2 : 1));
            uint64_t total = 1, received = 1;
            Client().download.GetProgress(&Client().download, &total, &received);
            CHECK(total + received == 0);
        }
        CHECK(sim::LiveNetworkChildren() == 0);
        CHECK(sim::UnrecycledReceives() == 0);
        CHECK(sim::OpenEventCount() == events);
    }
}
