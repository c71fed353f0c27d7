// Downloads of 2 MB and 16 MB from a server on the simulated network: the time should grow with the size, and the
// memory stay close to the body's size.
#include "common/pool.h"
#include "tests/bench/bench.h"
#include "tests/firmware/memory.h"
#include "tests/firmware/network.h"
#include "update/net/http_client.h"
#include "update/net/net_client.h"
#include "update/net/network_client.h"

#include <string>

namespace {

constexpr EFI_IPv4_ADDRESS Station{{10, 0, 2, 15}};
constexpr EFI_IPv4_ADDRESS Mask{{255, 255, 255, 0}};
constexpr EFI_IPv4_ADDRESS Server{{10, 0, 2, 80}};

size_t BodySize;

void Serve(sim::NetworkInterface& nic)
{
    nic.tcpServer = [](const EFI_IPv4_ADDRESS&, uint16_t, sim::TcpConnection& connection) {
        connection.onData = [](sim::TcpConnection& connection) {
            connection.received.clear();
            const std::string header = "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(BodySize) + "\r\n\r\n";
            std::vector<uint8_t> response(header.begin(), header.end());
            response.resize(header.size() + BodySize, 0x5A);
            connection.Send(std::move(response));
        };
        return sim::TcpListen::Accept;
    };
}

} // namespace

void RunBenchmark()
{
    auto& nic = sim::AddNetworkInterface();
    Serve(nic);
    EFI_HANDLE handle = nullptr;
    InstallNetworkClient(handle);
    auto& http = NetworkClient.http;
    NetClientAddresses.RemoteAddress = Server;
    HTTP_DATA* session = nullptr;
    http.HTTPInit(&http, &session, &Station, &Mask);
    if (EFI_ERROR(http.HTTPConnect(&http, nic.handle, nullptr, session)))
        return;

    const auto fetch = [&](size_t size) {
        BodySize = size;
        uint8_t* body = nullptr;
        size_t received = 0;
        if (EFI_ERROR(HTTP_Fetch(*session, "update.example.invalid", "/r.zip", body, received)) || received != size)
            std::abort();
        FreePoolBuffer(body);
    };
    const double small = MeasureSeconds([&] { fetch(2 << 20); }, 5);
    const double large = MeasureSeconds([&] { fetch(16 << 20); }, 5);
    ReportFigure("download_16mb_over_2mb_time", large / small, 10);

    sim::ResetPeakPoolBytes();
    const size_t before = sim::PoolBytes();
    fetch(16 << 20);
    ReportFigure("download_16mb_peak_memory_over_size",
                 static_cast<double>(sim::PeakPoolBytes() - before) / static_cast<double>(16 << 20), 1.2);
    http.HTTPDisconnect(&http, session);
    HTTP_Free(session);
}
