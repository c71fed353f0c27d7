#include "tests/host/net/servers.h"

#include "tests/host/net/client.h"

#include <cstring>

namespace net_test {

std::vector<uint8_t> TextBytes(std::string_view text)
{
    return {text.begin(), text.end()};
}

std::vector<uint8_t> DnsReply(const std::vector<uint8_t>& query, const EFI_IPv4_ADDRESS& address, uint16_t flags)
{
    std::vector<uint8_t> reply = query;
    reply[2] = static_cast<uint8_t>(flags >> 8);
    reply[3] = static_cast<uint8_t>(flags);
    reply[7] = 1;
    const uint8_t answer[] = {0xC0, 0x0C, 0, 1, 0, 1, 0, 0, 0x0E, 0x10, 0, 4};
    reply.insert(reply.end(), std::begin(answer), std::end(answer));
    reply.insert(reply.end(), std::begin(address.Addr), std::end(address.Addr));
    return reply;
}

void HttpServer::Attach(sim::NetworkInterface& nic)
{
    nic.tcpServer = [this](const EFI_IPv4_ADDRESS& address, uint16_t port, sim::TcpConnection& connection) {
        if (!(address == UpdateServer) || port != 80)
            return sim::TcpListen::Silent;
        ++connections;
        connection.onData = [this](sim::TcpConnection& connection) {
            const std::string text(connection.received.begin(), connection.received.end());
            const size_t end = text.find("\r\n\r\n");
            if (end == std::string::npos || silent)
                return;
            connection.received.erase(connection.received.begin(),
                                      connection.received.begin() + static_cast<ptrdiff_t>(end + 4));
            requests.push_back(text.substr(0, end + 4));
            const size_t pathStart = text.find(' ') + 1;
            std::string path = text.substr(pathStart, text.find(' ', pathStart) - pathStart);
            for (size_t blank; (blank = path.find("%20")) != std::string::npos;)
                path.replace(blank, 3, " ");
            const auto found = files.find(path);
            std::string header;
            std::vector<uint8_t> body;
            if (found == files.end()) {
                // With a page about it, as ordinary servers send.
                body = TextBytes("<html><body>404 Not Found</body></html>\r\n\r\n");
                header = "HTTP/1.1 404 Not Found\r\nContent-Length: " + std::to_string(body.size()) + "\r\n";
            } else {
                body = found->second;
                header = "HTTP/1.1 200 OK\r\n";
                if (!withoutLength)
                    header += "content-length:  " + std::to_string(body.size()) + "\r\n";
            }
            header += "\r\n";
            std::vector<uint8_t> response = TextBytes(header);
            response.insert(response.end(), body.begin(), body.end());
            if (chunk == 0) {
                connection.Send(std::move(response));
            } else {
                for (size_t at = 0, delay = 0; at < response.size(); at += chunk, ++delay) {
                    const size_t count = std::min(chunk, response.size() - at);
                    connection.Send({response.begin() + static_cast<ptrdiff_t>(at),
                                     response.begin() + static_cast<ptrdiff_t>(at + count)},
                                    delay);
                }
            }
            if (closeAfterResponse || withoutLength)
                connection.Close(chunk == 0 ? 0 : response.size() / chunk + 1);
        };
        return sim::TcpListen::Accept;
    };
}

sim::NetworkInterface& UpdateNetwork(HttpServer& http)
{
    sim::NetworkInterface& nic = TheInterface();
    nic.udpServer = [](const sim::Datagram& query, const auto& reply) {
        if (query.destination == DnsServer && query.destinationPort == 53)
            reply(DnsReply(query.data, UpdateServer), 5);
    };
    http.Attach(nic);
    return nic;
}

} // namespace net_test
