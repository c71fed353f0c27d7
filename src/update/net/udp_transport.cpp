#include "update/net/udp_transport.h"

#include "common/event.h"
#include "common/services.h"

namespace {

void SetFlag(EFI_EVENT, void* flag)
{
    *static_cast<volatile bool*>(flag) = true;
}

} // namespace

EFI_STATUS UDP4_PACK::UDP_Open(EFI_HANDLE agent, EFI_HANDLE controller)
{
    return child.Create(agent, controller, EFI_UDP4_SERVICE_BINDING_PROTOCOL_GUID, EFI_UDP4_PROTOCOL::Guid);
}

EFI_STATUS UDP4_PACK::UDP_Configure(const EFI_IPv4_ADDRESS& station, const EFI_IPv4_ADDRESS& mask,
                                    const EFI_IPv4_ADDRESS& server, uint16_t port)
{
    configuration = {
        .AcceptBroadcast = true,
        .AllowDuplicatePort = true,
        .TimeToLive = 64,
        .StationAddress = station,
        .SubnetMask = mask,
        .RemoteAddress = server,
        .RemotePort = port,
    };
    return udp()->Configure(udp(), &configuration);
}

// Polls until the token completes, or cancels it when the time is up.
EFI_STATUS UDP4_PACK::Complete(EFI_UDP4_COMPLETION_TOKEN& token, volatile bool& done, const Deadline& deadline)
{
    while (!done && token.Status == EFI_NOT_READY) {
        if (deadline.Passed()) {
            udp()->Cancel(udp(), &token);
            return EFI_TIMEOUT;
        }
        udp()->Poll(udp());
    }
    return token.Status;
}

EFI_STATUS UDP4_PACK::DNSTransmit(ByteSpan data)
{
    if (!child)
        return EFI_NOT_STARTED;
    volatile bool done = false;
    Event completion;
    EFI_STATUS status = completion.Create(EVT_NOTIFY_SIGNAL, SetFlag, const_cast<bool*>(&done));
    if (EFI_ERROR(status))
        return status;
    EFI_UDP4_TRANSMIT_DATA transmit{
        .DataLength = static_cast<uint32_t>(data.size()),
        .FragmentCount = 1,
        .FragmentTable = {{static_cast<uint32_t>(data.size()), const_cast<uint8_t*>(data.data())}},
    };
    EFI_UDP4_COMPLETION_TOKEN token{completion.Get(), EFI_NOT_READY, {}};
    token.Packet.TxData = &transmit;
    Deadline deadline;
    deadline.Start(UdpWaitMilliseconds);
    status = udp()->Transmit(udp(), &token);
    return EFI_ERROR(status) ? status : Complete(token, done, deadline);
}

EFI_STATUS UDP4_PACK::UDPReceive(WritableByteSpan buffer, size_t& length)
{
    Deadline deadline;
    deadline.Start(UdpWaitMilliseconds);
    return UDPReceive(buffer, length, deadline);
}

EFI_STATUS UDP4_PACK::UDPReceive(WritableByteSpan buffer, size_t& length, const Deadline& deadline)
{
    length = 0;
    if (!child)
        return EFI_NOT_STARTED;
    volatile bool done = false;
    Event completion;
    EFI_STATUS status = completion.Create(EVT_NOTIFY_SIGNAL, SetFlag, const_cast<bool*>(&done));
    if (EFI_ERROR(status))
        return status;
    EFI_UDP4_COMPLETION_TOKEN token{completion.Get(), EFI_NOT_READY, {}};
    status = udp()->Receive(udp(), &token);
    if (EFI_ERROR(status))
        return status;
    status = Complete(token, done, deadline);
    if (EFI_ERROR(status) || !token.Packet.RxData)
        return EFI_ERROR(status) ? status : EFI_PROTOCOL_ERROR;

    // The datagram belongs to the driver until it is given back.
    const EFI_UDP4_RECEIVE_DATA& received = *token.Packet.RxData;
    for (uint32_t i = 0; i < received.FragmentCount; ++i) {
        const auto& fragment = received.FragmentTable[i];
        length += CopyBytes(buffer.subspan(length),
                            {static_cast<const uint8_t*>(fragment.FragmentBuffer), fragment.FragmentLength});
    }
    BootServices->SignalEvent(received.RecycleSignal);
    return EFI_SUCCESS;
}

void UDP4_PACK::UDP_Close()
{
    if (child)
        udp()->Configure(udp(), nullptr);
    child.Destroy();
}
