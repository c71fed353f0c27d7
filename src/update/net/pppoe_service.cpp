#include "update/net/pppoe_service.h"

#include "common/debug.h"
#include "common/services.h"
#include "uefi/ip4.h"
#include "update/net/net_random.h"

#include <new>

namespace {

constexpr char ServiceName[] = "BIOS";

// The service made by the last PPPOEInit; the next one frees it.
PPPOE_SERVICE* CurrentService;

struct TransmitRecord {
    EFI_MANAGED_NETWORK_COMPLETION_TOKEN token;
    EFI_MANAGED_NETWORK_TRANSMIT_DATA data;
    PPPOE_SERVICE* service;
    Bytes frame;
};

void FreeTransmit(TransmitRecord* record)
{
    if (record->token.Event)
        BootServices->CloseEvent(record->token.Event);
    record->service->transmitsInFlight--;
    record->~TransmitRecord();
    FreePoolBuffer(record);
}

void PPPOE_Transmit_Done(EFI_EVENT, void* context)
{
    FreeTransmit(static_cast<TransmitRecord*>(context));
}

// The frame goes whole, with its Ethernet header; the managed network only adds nothing.
void PPPOE_Send_Frame(PPPOE_SERVICE& service, Bytes frame)
{
    if (frame.empty() || !service.mnp)
        return;
    void* block = AllocZeroedPool(sizeof(TransmitRecord));
    if (!block)
        return;
    auto* record = new (block) TransmitRecord{};
    record->service = &service;
    service.transmitsInFlight++;
    const uint32_t headerSize = service.networkMode.MediaHeaderSize;
    record->frame = std::move(frame);
    record->data.HeaderLength = static_cast<uint16_t>(headerSize);
    record->data.DataLength = static_cast<uint32_t>(record->frame.size() - headerSize);
    record->data.FragmentCount = 1;
    record->data.FragmentTable[0] = {static_cast<uint32_t>(record->frame.size()), record->frame.data()};
    record->token.Status = EFI_NOT_READY;
    record->token.Packet.TxData = &record->data;
    if (EFI_ERROR(BootServices->CreateEvent(EVT_NOTIFY_SIGNAL, TPL_CALLBACK, PPPOE_Transmit_Done, record,
                                            &record->token.Event)) ||
        EFI_ERROR(service.mnp->Transmit(service.mnp, &record->token))) {
        // A lost frame is resent by the timer, as any frame lost on the wire is.
        FreeTransmit(record);
    }
}

void SendSessionFrame(void* context, Bytes frame)
{
    PPPOE_Send_Frame(*static_cast<PPPOE_SERVICE*>(context), std::move(frame));
}

PppoeFrameHeader HeaderTo(const PPPOE_SERVICE& service, const MacAddress& destination, PppoeCode code,
                          uint16_t sessionId)
{
    return {destination, service.peer.ClientAddress, EtherTypeDiscovery, code, sessionId};
}

ByteSpan ConfiguredServiceName(const PPPOE_SERVICE& service)
{
    const PPPOE_CONFIG& config = *service.configuration;
    return {config.ServiceName, config.ServiceName ? config.ServiceNameLength : 0};
}

void PPPOE_Send_PADI(PPPOE_SERVICE& service)
{
    const uint32_t hostUniq = ++service.PPPOEHostUniq;
    const PppoeTagValue tags[] = {{PppoeTag::ServiceName, ConfiguredServiceName(service)},
                                  {PppoeTag::HostUniq, BytesOf(hostUniq)}};
    PPPOE_Send_Frame(service, BuildDiscoveryFrame(HeaderTo(service, BroadcastMac, PppoeCode::Padi, 0), tags));
}

void PPPOE_Send_PADR(PPPOE_SERVICE& service)
{
    const uint32_t hostUniq = ++service.PPPOEHostUniq;
    const PPPOE_CONFIG& config = *service.configuration;
    PppoeTagValue tags[3];
    size_t count = 0;
    if (!ConfiguredServiceName(service).empty())
        tags[count++] = {PppoeTag::ServiceName, ConfiguredServiceName(service)};
    tags[count++] = {PppoeTag::HostUniq, BytesOf(hostUniq)};
    if (config.ACCookieLength != 0)
        tags[count++] = {PppoeTag::AcCookie, {config.ACCookie, config.ACCookieLength}};
    PPPOE_Send_Frame(
        service, BuildDiscoveryFrame(HeaderTo(service, service.peer.ServerAddress, PppoeCode::Padr, 0), {tags, count}));
}

void PPPOE_Send_PADT(PPPOE_SERVICE& service)
{
    PPPOE_Send_Frame(service,
                     BuildDiscoveryFrame(
                         HeaderTo(service, service.peer.ServerAddress, PppoeCode::Padt, service.peer.SessionId), {}));
}

// A copy owned by the configuration; an earlier one must be the same.
bool RecordOrCompare(uint8_t*& field, uint32_t& length, ByteSpan value)
{
    if (length != 0)
        return std::ranges::equal(ByteSpan{field, length}, value);
    if (value.empty())
        return true;
    auto* copy = static_cast<uint8_t*>(AllocCopiedPool(value.data(), value.size()));
    if (!copy)
        return false;
    field = copy;
    length = static_cast<uint32_t>(value.size());
    return true;
}

void PPPOE_Receive_PADO(PPPOE_SERVICE& service, const PppoeFrame& frame, const DiscoveryTags& tags)
{
    PPPOE_CONFIG& config = *service.configuration;
    if (!tags.hostUniq || tags.hostUniqMalformed || !tags.acNameFound || tags.errorFound ||
        *tags.hostUniq != service.PPPOEHostUniq || !tags.serviceNameMatched)
        return;
    if (!RecordOrCompare(config.ACName, config.ACNameLength, tags.acName) ||
        (tags.cookieFound && !RecordOrCompare(config.ACCookie, config.ACCookieLength, tags.cookie)))
        return;
    service.peer.ServerAddress = frame.source;
    service.state = PppoeState::PadrSent;
    config.RetryCount = 0;
    PPPOE_Send_PADR(service);
}

void PPPOE_Receive_PADS(PPPOE_SERVICE& service, const PppoeFrame& frame, const DiscoveryTags& tags)
{
    if (!tags.hostUniq || tags.hostUniqMalformed || !tags.serviceNameFound || tags.errorFound ||
        *tags.hostUniq != service.PPPOEHostUniq)
        return;
    const ByteSpan wanted = ConfiguredServiceName(service);
    if (!wanted.empty() && !std::ranges::equal(wanted, tags.lastServiceName)) {
        service.peer.SessionId = frame.sessionId;
        PPPOE_Send_PADT(service);
        service.failure = PppoeFailure::Discovery;
        PPPOETerminate(service);
        return;
    }
    service.peer.SessionId = frame.sessionId;
    service.configuration->RetryCount = 0;
    service.link.SetPeer({service.peer.ServerAddress, service.peer.ClientAddress, EtherTypeSession, PppoeCode::Session,
                          service.peer.SessionId});
    service.link.phase = PppPhase::Lcp;
    service.link.lcp.LCPCurrentState = PppState::ReqSent;
    // Both kinds of frame are taken from now on: the session's, and the peer's PADT.
    PPPOE_Configure_Mnp(service, 0);
    service.state = PppoeState::Session;
}

void PPPOE_Receive_Discovery(PPPOE_SERVICE& service, const PppoeFrame& frame)
{
    const auto tags = ParseDiscoveryTags(frame.payload, ConfiguredServiceName(service));
    if (!tags || frame.destination == BroadcastMac)
        return;
    const bool fromServer = frame.source == service.peer.ServerAddress;
    switch (frame.code) {
    case PppoeCode::Pado:
        if (frame.sessionId == 0 && service.state == PppoeState::PadiSent)
            PPPOE_Receive_PADO(service, frame, *tags);
        return;
    case PppoeCode::Pads:
        if (fromServer && frame.sessionId != 0 && service.state == PppoeState::PadrSent)
            PPPOE_Receive_PADS(service, frame, *tags);
        return;
    case PppoeCode::Padt:
        if (fromServer && frame.sessionId != 0 && frame.sessionId == service.peer.SessionId &&
            service.state == PppoeState::Session) {
            service.state = PppoeState::EndedByPeer;
            service.failure = PppoeFailure::Discovery;
        }
        return;
    default:
        return;
    }
}

void PPPOE_Receive_Session(PPPOE_SERVICE& service, const PppoeFrame& frame)
{
    if (service.state != PppoeState::Session || frame.code != PppoeCode::Session ||
        frame.sessionId != service.peer.SessionId || frame.source != service.peer.ServerAddress ||
        frame.destination != service.peer.ClientAddress)
        return;
    service.sessionFrames++;
    service.link.PPP_Interpret(frame.payload);
}

EFI_STATUS PostReceive(PPPOE_SERVICE& service);

void PPPOE_Frame_Received(EFI_EVENT, void* context)
{
    auto& service = *static_cast<PPPOE_SERVICE*>(context);
    EFI_MANAGED_NETWORK_COMPLETION_TOKEN& token = service.receiveToken;
    service.receivePosted = false;
    if (EFI_ERROR(token.Status) || !token.Packet.RxData)
        return;
    const EFI_MANAGED_NETWORK_RECEIVE_DATA& received = *token.Packet.RxData;
    uint8_t frame[EthernetHeaderSize + 6 + SessionPayloadLimit + 64];
    const size_t dataLength = std::min<size_t>(received.DataLength, sizeof(frame) - EthernetHeaderSize);
    if (received.DestinationAddress && received.SourceAddress && received.PacketData) {
        CopyBytes({frame, 6}, {static_cast<const uint8_t*>(received.DestinationAddress), 6});
        CopyBytes({frame + 6, 6}, {static_cast<const uint8_t*>(received.SourceAddress), 6});
        frame[12] = static_cast<uint8_t>(received.ProtocolType >> 8);
        frame[13] = static_cast<uint8_t>(received.ProtocolType);
        CopyBytes({frame + EthernetHeaderSize, dataLength},
                  {static_cast<const uint8_t*>(received.PacketData), dataLength});
        Receive_PPPOE_Frame(service, {frame, EthernetHeaderSize + dataLength});
    }
    BootServices->SignalEvent(received.RecycleEvent);
    PostReceive(service);
}

EFI_STATUS PostReceive(PPPOE_SERVICE& service)
{
    if (service.receivePosted)
        return EFI_ALREADY_STARTED;
    EFI_MANAGED_NETWORK_COMPLETION_TOKEN& token = service.receiveToken;
    if (!token.Event) {
        const EFI_STATUS status =
            BootServices->CreateEvent(EVT_NOTIFY_SIGNAL, TPL_CALLBACK, PPPOE_Frame_Received, &service, &token.Event);
        if (EFI_ERROR(status))
            return status;
    }
    token.Status = EFI_NOT_READY;
    token.Packet.RxData = nullptr;
    const EFI_STATUS status = service.mnp->Receive(service.mnp, &token);
    service.receivePosted = !EFI_ERROR(status);
    return status;
}

void PPPOE_Discovery_Timer(EFI_EVENT, void* context)
{
    auto& service = *static_cast<PPPOE_SERVICE*>(context);
    PPPOE_CONFIG& config = *service.configuration;
    switch (service.state) {
    case PppoeState::PadiSent:
    case PppoeState::PadrSent:
        if (config.RetryCount < DiscoveryRetries) {
            config.RetryCount++;
            service.state == PppoeState::PadiSent ? PPPOE_Send_PADI(service) : PPPOE_Send_PADR(service);
        } else {
            service.failure = PppoeFailure::Discovery;
            PPPOETerminate(service);
        }
        return;
    case PppoeState::Session: {
        const auto down = [](PppState state) {
            return state == PppState::Starting || state == PppState::Closed || state == PppState::Stopped;
        };
        if (down(service.link.lcp.LCPCurrentState))
            service.failure = PppoeFailure::Lcp;
        if (down(service.link.ipcp.IPCPCurrentState))
            service.failure = PppoeFailure::Ipcp;
        if (++service.timerTicks % ResendTicks == 0)
            service.link.ResendUnanswered();
        return;
    }
    default:
        return;
    }
}

void FreeService(PPPOE_SERVICE* service)
{
    if (!service)
        return;
    PPPOE_Stop_Receiving(*service);
    // The configuration is the caller's and may be gone; only the peer is told.
    if (service->state == PppoeState::Session)
        PPPOE_Send_PADT(*service);
    service->state = PppoeState::Idle;
    service->link.Wipe();
    // Destroying the managed network's child completes the frames still queued for sending.
    service->mnpChild.Destroy();
    service->ip4Child.Destroy();
    if (service->transmitsInFlight == 0) {
        service->~PPPOE_SERVICE();
        FreePoolBuffer(service);
    }
}

} // namespace

EFI_STATUS PPPOE_Configure_Mnp(PPPOE_SERVICE& service, uint16_t etherType)
{
    service.mnpConfiguration = {
        .ProtocolTypeFilter = etherType,
        .EnableUnicastReceive = true,
        .EnableBroadcastReceive = true,
        .FlushQueuesOnReset = true,
    };
    return service.mnp->Configure(service.mnp, &service.mnpConfiguration);
}

void PPPOETerminate(PPPOE_SERVICE& service)
{
    if (service.state == PppoeState::Idle)
        return;
    if (service.state == PppoeState::Session)
        PPPOE_Send_PADT(service);
    service.state = PppoeState::Idle;
    PPPOE_CONFIG& config = *service.configuration;
    FreePoolAndNull(config.ACName);
    FreePoolAndNull(config.ServiceName);
    FreePoolAndNull(config.ACCookie);
    config.ACNameLength = config.ServiceNameLength = config.ACCookieLength = 0;
}

void PPPOE_Stop_Receiving(PPPOE_SERVICE& service)
{
    if (service.timer) {
        service.timer.SetTimer(TimerCancel, 0);
        service.timer.Close();
    }
    EFI_MANAGED_NETWORK_COMPLETION_TOKEN& token = service.receiveToken;
    if (service.receivePosted && service.mnp)
        service.mnp->Cancel(service.mnp, &token);
    service.receivePosted = false;
    if (token.Event) {
        BootServices->CloseEvent(token.Event);
        token.Event = nullptr;
    }
}

void Receive_PPPOE_Frame(PPPOE_SERVICE& service, ByteSpan bytes)
{
    const auto frame = PPPOE_Check_Header(bytes);
    if (!frame)
        return;
    if (frame->etherType == EtherTypeDiscovery)
        PPPOE_Receive_Discovery(service, *frame);
    else if (frame->etherType == EtherTypeSession)
        PPPOE_Receive_Session(service, *frame);
}

EFI_STATUS PPPOE_Locate_Handles(VELK_PPPOE_PROTOCOL*, size_t* count, EFI_HANDLE** handles)
{
    return LocateServiceHandles(EFI_MANAGED_NETWORK_SERVICE_BINDING_PROTOCOL_GUID, count, handles);
}

EFI_STATUS PPPOE_Start(VELK_PPPOE_PROTOCOL* protocol, EFI_HANDLE controller, PPPOE_SERVICE** out, PPPOE_CONFIG* config)
{
    if (!controller)
        return EFI_ABORTED;
    if (!protocol || !out || !config)
        return EFI_INVALID_PARAMETER;
    FreeService(std::exchange(CurrentService, nullptr));
    void* block = AllocZeroedPool(sizeof(PPPOE_SERVICE));
    *out = block ? new (block) PPPOE_SERVICE{} : nullptr;
    if (!block)
        return EFI_OUT_OF_RESOURCES;
    PPPOE_SERVICE& service = **out;
    CurrentService = &service;
    service.imageHandle = protocol->ImageHandle;
    service.configuration = config;

    EFI_STATUS status =
        service.mnpChild.Create(protocol->ImageHandle, controller, EFI_MANAGED_NETWORK_SERVICE_BINDING_PROTOCOL_GUID,
                                EFI_MANAGED_NETWORK_PROTOCOL::Guid);
    if (EFI_ERROR(status))
        return status;
    service.mnp = service.mnpChild.As<EFI_MANAGED_NETWORK_PROTOCOL>();
    status = service.ip4Child.Create(protocol->ImageHandle, controller, EFI_IP4_SERVICE_BINDING_PROTOCOL_GUID,
                                     EFI_IP4_PROTOCOL::Guid);
    if (!EFI_ERROR(status))
        status = PPPOE_Configure_Mnp(service, EtherTypeDiscovery);
    if (!EFI_ERROR(status))
        status = service.mnp->GetModeData(service.mnp, nullptr, &service.networkMode);
    if (EFI_ERROR(status))
        return status;

    // A concentrator recorded by an earlier session is not the one to look for.
    FreePoolAndNull(config->ACName);
    FreePoolAndNull(config->ACCookie);
    config->ACNameLength = config->ACCookieLength = 0;
    FreePoolAndNull(config->ServiceName);
    config->ServiceName = static_cast<uint8_t*>(AllocCopiedPool(ServiceName, sizeof(ServiceName) - 1));
    if (!config->ServiceName)
        return EFI_OUT_OF_RESOURCES;
    config->ServiceNameLength = sizeof(ServiceName) - 1;
    config->Mru = PppMru;
    config->AccmRequest = 0;
    config->LcpRequestLength = 14;
    config->MruRequest = 1;
    config->LoginNameLength = static_cast<uint8_t>(ViewOf(config->Login_Name, PppoeCredentialLength).size());
    config->PasswordLength = static_cast<uint8_t>(ViewOf(config->Login_Password, PppoeCredentialLength).size());

    CopyBytes(service.peer.ClientAddress, service.networkMode.CurrentAddress.Addr);
    service.state = PppoeState::Idle;
    service.link.PPP_Environment_Init(*config, NetRandomFromTime());
    service.link.SetSink(SendSessionFrame, &service);

    status = service.timer.Create(EVT_TIMER | EVT_NOTIFY_SIGNAL, PPPOE_Discovery_Timer, &service);
    if (!EFI_ERROR(status))
        status = service.timer.SetTimer(TimerPeriodic, DiscoveryTimerMilliseconds);
    return status;
}

EFI_STATUS PPPOE_Discovery_Phase(VELK_PPPOE_PROTOCOL*, PPPOE_SERVICE* service)
{
    if (!service || !service->mnp || !service->timer)
        return EFI_INVALID_PARAMETER;
    service->failure = PppoeFailure::None;
    service->state = PppoeState::PadiSent;
    service->configuration->RetryCount = 0;
    PPPOE_Send_PADI(*service);
    const EFI_STATUS status = PostReceive(*service);
    if (EFI_ERROR(status) && status != EFI_ALREADY_STARTED)
        return status;
    while (service->state != PppoeState::Session) {
        if (service->failure == PppoeFailure::Discovery) {
            PrintDebugMessage("PPPoE: no access concentrator answered\n");
            return EFI_UNSUPPORTED;
        }
        service->mnp->Poll(service->mnp);
        BootServices->Stall(1000);
    }
    return EFI_SUCCESS;
}

EFI_STATUS PPPOE_Stop(VELK_PPPOE_PROTOCOL*, PPPOE_SERVICE* service)
{
    if (!service || !service->mnp)
        return EFI_INVALID_PARAMETER;
    if (auto* record = LocateProtocol<VelkPppoeData>())
        record->Active = 0;
    const EFI_STATUS status = PPPOE_Configure_Mnp(*service, EtherTypeDiscovery);
    if (EFI_ERROR(status))
        return status;
    PPPOETerminate(*service);
    PPPOE_Stop_Receiving(*service);
    service->link.Wipe();
    // A new session starts with a new PPPOEInit, so the children are of no further use.
    service->mnpChild.Destroy();
    service->ip4Child.Destroy();
    service->mnp = nullptr;
    return status;
}
