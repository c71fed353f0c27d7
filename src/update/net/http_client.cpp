#include "update/net/http_client.h"

#include "common/debug.h"
#include "update/net/http_message.h"
#include "update/net/net_client.h"
#include "update/net/release_index.h"
#include "update/net/tcp_transport.h"

#include <new>

namespace {

bool IsClosedByServer(EFI_STATUS status)
{
    return status == EFI_CONNECTION_FIN || status == EFI_CONNECTION_RESET || status == EFI_CONNECTION_REFUSED ||
           status == EFI_ABORTED || status == EFI_NOT_STARTED || status == EFI_ACCESS_DENIED;
}

// Gathers the response header, then the body that its Content-Length announces.
EFI_STATUS HTTP_RecieveFile(TCP4_PACK& transport, uint8_t*& body, size_t& size, bool& answered)
{
    answered = false;
    Bytes start;
    if (!start.Reserve(HttpHeaderLimit + TcpReceiveChunk))
        return EFI_OUT_OF_RESOURCES;
    HttpResponseHeader header{};
    for (;;) {
        uint8_t chunk[TcpReceiveChunk];
        size_t length = 0;
        const EFI_STATUS status = transport.Receive(chunk, length);
        if (EFI_ERROR(status))
            return status;
        answered = answered || length != 0;
        if (!start.AppendRange(ByteSpan{chunk, length}))
            return EFI_OUT_OF_RESOURCES;
        const HttpHeaderScan scan = ScanHttpResponseHeader(start, header);
        if (scan == HttpHeaderScan::Malformed)
            return HttpFailure;
        if (scan == HttpHeaderScan::Complete)
            break;
    }
    if (header.statusCode != 200 || !header.contentLength || *header.contentLength >= SIZE_MAX) {
        PrintDebugMessage("HTTP: status %u, %a length\n", header.statusCode, header.contentLength ? "with" : "without");
        return HttpFailure;
    }

    const size_t expected = static_cast<size_t>(*header.contentLength);
    auto* received = static_cast<uint8_t*>(AllocPoolBuffer(expected + 1));
    if (!received)
        return EFI_OUT_OF_RESOURCES;
    size_t have = CopyBytes({received, expected}, ByteSpan{start}.subspan(header.length));
    TransferProgress = {expected, have};
    while (have < expected) {
        size_t length = 0;
        const EFI_STATUS status =
            transport.Receive({received + have, std::min(expected - have, TcpReceiveChunk)}, length);
        if (EFI_ERROR(status)) {
            FreePoolBuffer(received);
            return status;
        }
        have += length;
        TransferProgress.received = have;
    }
    received[expected] = 0;
    body = received;
    size = expected;
    return EFI_SUCCESS;
}

} // namespace

EFI_STATUS HTTP_Locate_Handles(VELK_HTTP_PROTOCOL*, size_t* count, EFI_HANDLE** handles)
{
    return LocateServiceHandles(EFI_TCP4_SERVICE_BINDING_PROTOCOL_GUID, count, handles);
}

EFI_STATUS HTTP_Text_To_Ip(const char16_t* text, EFI_IPv4_ADDRESS* address)
{
    if (text && address) {
        if (const auto parsed = ParseDottedAddress(ViewOf(text, HttpPathLimit)))
            *address = *parsed;
    }
    return EFI_SUCCESS;
}

EFI_STATUS HTTP_Init(VELK_HTTP_PROTOCOL* protocol, HTTP_DATA** session, const EFI_IPv4_ADDRESS* stationAddress,
                     const EFI_IPv4_ADDRESS* subnetMask)
{
    if (!protocol || !session || !stationAddress || !subnetMask)
        return EFI_INVALID_PARAMETER;
    *session = static_cast<HTTP_DATA*>(AllocZeroedPool(sizeof(HTTP_DATA)));
    if (!*session)
        return EFI_OUT_OF_RESOURCES;
    void* block = AllocZeroedPool(sizeof(TCP4_PACK));
    if (!block) {
        FreePoolAndNull(*session);
        return EFI_OUT_OF_RESOURCES;
    }
    auto* transport = new (block) TCP4_PACK{};
    transport->stationAddress = *stationAddress;
    transport->subnetMask = *subnetMask;
    (*session)->Transport = transport;
    (*session)->ImageHandle = protocol->ImageHandle;
    (*session)->ProtocolHandle = protocol->ProtocolHandle;
    return EFI_SUCCESS;
}

EFI_STATUS HTTP_Connect(VELK_HTTP_PROTOCOL*, EFI_HANDLE controller, const CABLE_LEASE* routes, HTTP_DATA* session)
{
    if (!controller)
        return EFI_ABORTED;
    if (!session || !session->Transport)
        return EFI_INVALID_PARAMETER;
    TCP4_PACK& transport = *session->Transport;
    session->RouteTable = routes;
    session->Controller = controller;
    transport.TCP_Close();
    EFI_STATUS status = transport.TCP_Open(session->ImageHandle, controller);
    if (!EFI_ERROR(status))
        status = transport.TCP_Configure(transport.stationAddress, transport.subnetMask,
                                         NetClientAddresses.RemoteAddress, HttpPort);
    if (!EFI_ERROR(status))
        status = transport.HTTP_Add_Routes(routes);
    if (!EFI_ERROR(status))
        status = transport.Connect();
    if (EFI_ERROR(status))
        transport.TCP_Close();
    return status;
}

EFI_STATUS HTTP_Disconnect(VELK_HTTP_PROTOCOL*, HTTP_DATA* session)
{
    if (!session || !session->Transport)
        return EFI_INVALID_PARAMETER;
    return session->Transport->Disconnect();
}

EFI_STATUS HTTP_GET(HTTP_DATA& session, const char* host, const char* path)
{
    char request[HttpRequestCapacity];
    const auto length = BuildHttpGet(request, ViewOf(host), ViewOf(path, HttpPathLimit + 1));
    if (!length || !session.Transport || !session.Transport->IsOpen())
        return HttpFailure;
    if (session.Transport->Dropped()) {
        const EFI_STATUS status = session.Transport->Reconnect();
        if (EFI_ERROR(status))
            return status;
    }
    return session.Transport->HttpTransmit({reinterpret_cast<const uint8_t*>(request), *length});
}

EFI_STATUS HTTP_Fetch(HTTP_DATA& session, const char* host, const char* path, uint8_t*& body, size_t& size)
{
    body = nullptr;
    size = 0;
    EFI_STATUS status = EFI_SUCCESS;
    for (int attempt = 0; attempt < 2; ++attempt) {
        bool answered = false;
        status = HTTP_GET(session, host, path);
        if (status == HttpFailure)
            return status;
        if (!EFI_ERROR(status))
            status = HTTP_RecieveFile(*session.Transport, body, size, answered);
        if (attempt == 0 && !answered && IsClosedByServer(status)) {
            PrintDebugMessage("HTTP: the server closed the connection; connecting again\n");
            status = session.Transport->Reconnect();
            if (EFI_ERROR(status))
                break;
            continue;
        }
        break;
    }
    // What is left of a refused or broken response would be taken for the start of the next one.
    if (EFI_ERROR(status))
        session.Transport->Drop();
    TransferProgress = {};
    return status;
}

void HTTP_Free(HTTP_DATA* session)
{
    if (!session)
        return;
    if (session->Transport) {
        session->Transport->~TCP4_PACK();
        FreePoolBuffer(session->Transport);
    }
    FreePoolBuffer(session->Image);
    FreePoolBuffer(session->Body);
    FreeIndexEntries(session->IdexDataptr);
    FreePoolBuffer(session);
}
