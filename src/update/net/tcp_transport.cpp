#include "update/net/tcp_transport.h"

#include "common/event.h"

namespace {

void SetFlag(EFI_EVENT, void* flag)
{
    *static_cast<volatile bool*>(flag) = true;
}

// The completion event of one token: a flag that its notify sets.
struct Completion {
    volatile bool done = false;
    Event event;

    EFI_STATUS Create() { return event.Create(EVT_NOTIFY_SIGNAL, SetFlag, const_cast<bool*>(&done)); }
};

} // namespace

EFI_STATUS TCP4_PACK::TCP_Open(EFI_HANDLE agent, EFI_HANDLE controller)
{
    return child.Create(agent, controller, EFI_TCP4_SERVICE_BINDING_PROTOCOL_GUID, EFI_TCP4_PROTOCOL::Guid);
}

EFI_STATUS TCP4_PACK::TCP_Configure(const EFI_IPv4_ADDRESS& station, const EFI_IPv4_ADDRESS& mask,
                                    const EFI_IPv4_ADDRESS& remote, uint16_t port)
{
    options = {
        .ReceiveBufferSize = 0xFFFF,
        .SendBufferSize = 0xFFFF,
        .MaxSynBackLog = 5,
        .ConnectionTimeout = 15,
        .DataRetries = 12,
        .FinTimeout = 2,
        .TimeWaitTimeout = 1,
        .KeepAliveProbes = 6,
        .KeepAliveTime = 7200,
        .KeepAliveInterval = 30,
        .EnableNagle = true,
    };
    configuration = {
        .TimeToLive = 128,
        .AccessPoint = {.StationAddress = station,
                        .SubnetMask = mask,
                        .RemoteAddress = remote,
                        .RemotePort = port,
                        .ActiveFlag = true},
        .ControlOption = &options,
    };
    dropped = false;
    return tcp()->Configure(tcp(), &configuration);
}

// Polls until the token completes. When the time is up the token is cancelled, and the connection reset if the
// driver cannot cancel it, so that no token outlives its event.
EFI_STATUS TCP4_PACK::Complete(EFI_TCP4_COMPLETION_TOKEN& token, volatile bool& done, uint64_t milliseconds)
{
    Deadline deadline;
    deadline.Start(milliseconds);
    while (!done) {
        if (deadline.Passed()) {
            if (EFI_ERROR(tcp()->Cancel(tcp(), &token)) || !done)
                tcp()->Configure(tcp(), nullptr);
            return EFI_TIMEOUT;
        }
        tcp()->Poll(tcp());
    }
    return token.Status;
}

EFI_STATUS TCP4_PACK::Connect()
{
    Completion completion;
    EFI_STATUS status = completion.Create();
    if (EFI_ERROR(status))
        return status;
    EFI_TCP4_CONNECTION_TOKEN token{{completion.event.Get(), EFI_NOT_READY}};
    status = tcp()->Connect(tcp(), &token);
    return EFI_ERROR(status) ? status : Complete(token.CompletionToken, completion.done, TcpConnectMilliseconds);
}

EFI_STATUS TCP4_PACK::Reconnect()
{
    tcp()->Configure(tcp(), nullptr);
    const EFI_STATUS status = tcp()->Configure(tcp(), &configuration);
    if (EFI_ERROR(status))
        return status;
    dropped = false;
    return Connect();
}

void TCP4_PACK::Drop()
{
    if (child)
        tcp()->Configure(tcp(), nullptr);
    dropped = true;
}

EFI_STATUS TCP4_PACK::HttpTransmit(ByteSpan data)
{
    Completion completion;
    EFI_STATUS status = completion.Create();
    if (EFI_ERROR(status))
        return status;
    EFI_TCP4_TRANSMIT_DATA transmit{
        .Push = true,
        .DataLength = static_cast<uint32_t>(data.size()),
        .FragmentCount = 1,
        .FragmentTable = {{static_cast<uint32_t>(data.size()), const_cast<uint8_t*>(data.data())}},
    };
    EFI_TCP4_IO_TOKEN token{{completion.event.Get(), EFI_NOT_READY}, {}};
    token.Packet.TxData = &transmit;
    status = tcp()->Transmit(tcp(), &token);
    return EFI_ERROR(status) ? status : Complete(token.CompletionToken, completion.done, TcpTransmitMilliseconds);
}

EFI_STATUS TCP4_PACK::Receive(WritableByteSpan buffer, size_t& length)
{
    length = 0;
    Completion completion;
    EFI_STATUS status = completion.Create();
    if (EFI_ERROR(status))
        return status;
    EFI_TCP4_RECEIVE_DATA receive{
        .DataLength = static_cast<uint32_t>(buffer.size()),
        .FragmentCount = 1,
        .FragmentTable = {{static_cast<uint32_t>(buffer.size()), buffer.data()}},
    };
    EFI_TCP4_IO_TOKEN token{{completion.event.Get(), EFI_NOT_READY}, {}};
    token.Packet.RxData = &receive;
    status = tcp()->Receive(tcp(), &token);
    if (!EFI_ERROR(status))
        status = Complete(token.CompletionToken, completion.done, TcpReceiveMilliseconds);
    if (!EFI_ERROR(status))
        length = std::min<size_t>(receive.DataLength, buffer.size());
    return status;
}

EFI_STATUS TCP4_PACK::Disconnect()
{
    if (!child || dropped) {
        TCP_Close();
        return EFI_SUCCESS;
    }
    Completion completion;
    EFI_STATUS status = completion.Create();
    if (!EFI_ERROR(status)) {
        EFI_TCP4_CLOSE_TOKEN token{{completion.event.Get(), EFI_NOT_READY}, false};
        status = tcp()->Close(tcp(), &token);
        if (!EFI_ERROR(status))
            status = Complete(token.CompletionToken, completion.done, TcpCloseMilliseconds);
    }
    TCP_Close();
    return status;
}

void TCP4_PACK::TCP_Close()
{
    if (child)
        tcp()->Configure(tcp(), nullptr);
    child.Destroy();
}
