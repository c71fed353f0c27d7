// The session phase: LCP, then the authentication that the peer asked for, then IPCP; and the record that tells
// the drivers under the IP stack about the open session.
#include "update/net/pppoe_service.h"

#include "common/debug.h"
#include "common/services.h"

namespace {

constexpr uint64_t StageMilliseconds = 30'000;

EFI_STATUS FailureStatus(PppoeFailure failure)
{
    switch (failure) {
    case PppoeFailure::Lcp:
    case PppoeFailure::Ipcp:
        return EFI_UNSUPPORTED;
    case PppoeFailure::Pap:
    case PppoeFailure::Chap:
        return EFI_INVALID_PARAMETER;
    default:
        return EFI_ABORTED;
    }
}

// Waits for one stage to end: its goal, any failure, the peer's end of the link, or 30 seconds.
template <typename Goal>
EFI_STATUS WaitFor(PPPOE_SERVICE& service, Goal goal)
{
    Deadline deadline;
    deadline.Start(StageMilliseconds);
    for (;;) {
        if (goal())
            return EFI_SUCCESS;
        if (service.link.pap.state == PapState::Refused)
            service.failure = PppoeFailure::Pap;
        if (service.link.chap.state == ChapState::Failed)
            service.failure = PppoeFailure::Chap;
        if (service.failure != PppoeFailure::None)
            return FailureStatus(service.failure);
        if (service.link.peerTerminated || service.state != PppoeState::Session)
            return EFI_ABORTED;
        if (deadline.Passed())
            return EFI_TIMEOUT;
        service.mnp->Poll(service.mnp);
        BootServices->Stall(1000);
    }
}

EFI_STATUS PPPOE_Publish_Session(const PPPOE_SERVICE& service)
{
    auto* record = LocateProtocol<VelkPppoeData>();
    if (!record) {
        record = static_cast<VelkPppoeData*>(AllocZeroedPool(sizeof(VelkPppoeData)));
        if (!record)
            return EFI_OUT_OF_RESOURCES;
        EFI_HANDLE handle = service.imageHandle;
        const EFI_STATUS status = InstallProtocol(handle, VelkPppoeData::Guid, record);
        if (EFI_ERROR(status)) {
            FreePoolBuffer(record);
            return status;
        }
    }
    CopyBytes(record->ClientAddress, service.peer.ClientAddress);
    CopyBytes(record->ServerAddress, service.peer.ServerAddress);
    record->Pad = 0;
    record->EtherType = EtherTypeSession;
    record->VerType = PppoeVersionType;
    record->Code = 0;
    record->SessionId[0] = static_cast<uint8_t>(service.peer.SessionId >> 8);
    record->SessionId[1] = static_cast<uint8_t>(service.peer.SessionId);
    record->Protocol = static_cast<uint16_t>(PppProtocol::Ip);
    record->Active = 1;
    return EFI_SUCCESS;
}

} // namespace

EFI_STATUS PPPOE_Session_Phase(VELK_PPPOE_PROTOCOL*, PPPOE_SERVICE* service, EFI_IPv4_ADDRESS* localAddress,
                               EFI_IPv4_ADDRESS* dnsAddress)
{
    if (!service || !service->mnp || !localAddress || !dnsAddress)
        return EFI_INVALID_PARAMETER;
    if (service->state != PppoeState::Session)
        return EFI_NOT_READY;
    PPP_LINK& link = service->link;
    PPPOE_CONFIG& config = *service->configuration;

    config.CurrentProtocol = static_cast<uint16_t>(PppProtocol::Lcp);
    link.phase = PppPhase::Lcp;
    link.PPP_Check_Output();
    EFI_STATUS status = WaitFor(*service, [&] { return link.lcp.LCPCurrentState == PppState::Opened; });
    if (EFI_ERROR(status)) {
        PrintDebugMessage("PPP: the link did not open: %r\n", status);
        return status;
    }

    switch (link.PppAuthChoice) {
    case PppAuthentication::Chap:
        config.CurrentProtocol = static_cast<uint16_t>(PppProtocol::Chap);
        link.phase = PppPhase::Chap;
        status = WaitFor(*service, [&] { return link.authenticated; });
        break;
    case PppAuthentication::Pap:
        config.CurrentProtocol = static_cast<uint16_t>(PppProtocol::Pap);
        link.phase = PppPhase::Pap;
        link.PPP_Check_Output();
        status = WaitFor(*service, [&] { return link.authenticated; });
        break;
    case PppAuthentication::None:
        if (link.ipcp.IPCPCurrentState == PppState::Initial)
            link.ipcp.IPCPCurrentState = PppState::ReqSent;
        break;
    }
    if (EFI_ERROR(status)) {
        PrintDebugMessage("PPP: authentication failed: %r\n", status);
        return status;
    }

    config.CurrentProtocol = static_cast<uint16_t>(PppProtocol::Ipcp);
    link.phase = PppPhase::Network;
    link.PPP_Check_Output();
    status = WaitFor(*service, [&] { return link.ipcp.IPCPCurrentState == PppState::Opened; });
    if (EFI_ERROR(status)) {
        PrintDebugMessage("PPP: IPCP did not open: %r\n", status);
        return status;
    }
    *localAddress = link.ipcp.address;
    *dnsAddress = link.ipcp.primaryDns;
    return PPPOE_Publish_Session(*service);
}
