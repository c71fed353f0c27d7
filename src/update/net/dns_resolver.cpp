#include "update/net/dns_resolver.h"

#include "common/debug.h"
#include "common/text.h"
#include "update/net/dns_message.h"
#include "update/net/net_random.h"

namespace {

constexpr size_t StaleReplyLimit = 8;

// A query or its answer may be lost, the first after a link came up most of all, while the server is still setting
// up its side. The query is sent again, with the same id, when no answer came in the time of its turn; an answer to
// any copy is taken. The turns add up to the 10 seconds of a receive.
constexpr uint64_t QueryTurnMilliseconds[] = {1'000, 2'000, 3'000, 4'000};
static_assert(QueryTurnMilliseconds[0] + QueryTurnMilliseconds[1] + QueryTurnMilliseconds[2] +
                      QueryTurnMilliseconds[3] ==
                  UdpWaitMilliseconds,
              "the query's turns take as long as one receive");

} // namespace

EFI_STATUS DNS_Locate_Handles(VELK_DNS_PROTOCOL*, size_t* count, EFI_HANDLE** handles)
{
    return LocateServiceHandles(EFI_UDP4_SERVICE_BINDING_PROTOCOL_GUID, count, handles);
}

EFI_STATUS DNS_Init(VELK_DNS_PROTOCOL* protocol, DNS_DATA** session, const EFI_IPv4_ADDRESS* subnetMask)
{
    if (!protocol || !session || !subnetMask)
        return EFI_INVALID_PARAMETER;
    auto* made = static_cast<DNS_DATA*>(AllocZeroedPool(sizeof(DNS_DATA)));
    *session = made ? new (made) DNS_DATA{} : nullptr;
    if (!made)
        return EFI_OUT_OF_RESOURCES;
    made->ImageHandle = protocol->ImageHandle;
    made->ProtocolHandle = protocol->ProtocolHandle;
    made->StationAddress = NetClientAddresses.StationAddress;
    made->SubnetMask = *subnetMask;
    made->ServerAddress = NetClientAddresses.DnsServerAddress;
    return EFI_SUCCESS;
}

EFI_STATUS DNS_Connect(VELK_DNS_PROTOCOL*, EFI_HANDLE controller, const CABLE_LEASE* routes, DNS_DATA* session)
{
    if (!controller)
        return EFI_ABORTED;
    if (!session)
        return EFI_INVALID_PARAMETER;
    session->RouteTable = routes;
    session->transport.UDP_Close();
    EFI_STATUS status = session->transport.UDP_Open(session->ImageHandle, controller);
    if (!EFI_ERROR(status)) {
        status = session->transport.UDP_Configure(session->StationAddress, session->SubnetMask, session->ServerAddress,
                                                  DnsPort);
    }
    if (!EFI_ERROR(status))
        status = session->transport.DNS_Add_Routes(routes);
    if (EFI_ERROR(status))
        session->transport.UDP_Close();
    return status;
}

EFI_STATUS DNS_GetIPbyName(VELK_DNS_PROTOCOL*, DNS_DATA* session, const char* hostName)
{
    if (!session || !hostName)
        return EFI_INVALID_PARAMETER;
    session->TransactionId = static_cast<uint16_t>(NetRandomFromTime());
    DnsQuery query{};
    if (!BuildDnsQuery(hostName, session->TransactionId, query))
        return EFI_INVALID_PARAMETER;

    // A late answer to an earlier query is passed over; the next datagram may be the right one.
    size_t replies = 0;
    for (const uint64_t turn : QueryTurnMilliseconds) {
        Deadline deadline;
        EFI_STATUS status = deadline.Start(turn);
        if (EFI_ERROR(status))
            return status;
        status = session->transport.DNSTransmit(query.Bytes());
        if (EFI_ERROR(status))
            return status;
        for (;;) {
            uint8_t reply[512];
            size_t length = 0;
            status = session->transport.UDPReceive(reply, length, deadline);
            if (status == EFI_TIMEOUT)
                break;
            if (EFI_ERROR(status))
                return status;
            if (length < 2 || reply[0] != query.bytes[0] || reply[1] != query.bytes[1]) {
                if (++replies == StaleReplyLimit)
                    return DnsNoUsableAnswer;
                continue;
            }
            const auto address = DNS_Check_Answer(query.Bytes(), {reply, length});
            if (!address) {
                PrintDebugMessage("DNS: no usable answer for %a\n", hostName);
                return DnsNoUsableAnswer;
            }
            NetClientAddresses.RemoteAddress = *address;
            return EFI_SUCCESS;
        }
    }
    return EFI_TIMEOUT;
}

EFI_STATUS DNS_GetIdxIPbyName(VELK_DNS_PROTOCOL* protocol, DNS_DATA* session)
{
    return DNS_GetIPbyName(protocol, session, UpdateServiceHostName);
}

void DNS_Free(DNS_DATA* session)
{
    if (!session)
        return;
    session->transport.UDP_Close();
    session->~DNS_DATA();
    FreePoolBuffer(session);
}
