// The IP Control Protocol: the client's address and DNS servers on the PPPoE link.
#include "update/net/ppp_link.h"

#include "common/byte_writer.h"

#include <optional>

namespace {

enum IpcpOption : uint8_t { IpAddress = 3, PrimaryDnsAddress = 129, SecondaryDnsAddress = 131 };

constexpr uint16_t IpcpProtocol = static_cast<uint16_t>(PppProtocol::Ipcp);

bool IsAddressOption(uint8_t type)
{
    return type == IpAddress || type == PrimaryDnsAddress || type == SecondaryDnsAddress;
}

EFI_IPv4_ADDRESS ReadAddress(ByteSpan value)
{
    return {{value[0], value[1], value[2], value[3]}};
}

void WriteAddressOption(ByteWriter& writer, uint8_t type, const EFI_IPv4_ADDRESS& address)
{
    writer.Write(type);
    writer.Write(uint8_t{6});
    writer.WriteBytes(address.Addr);
}

enum class Check { Acked, Refused, Dropped, Failed, Unusable };

// The DNS addresses that a peer's request gives.
struct GivenAddresses {
    std::optional<EFI_IPv4_ADDRESS> primaryDns;
    std::optional<EFI_IPv4_ADDRESS> secondaryDns;
};

// The peer's request, read into the Reject list: its own address is acked and not taken, DNS addresses of 0 and
// unknown options are rejected. False for a malformed request, which is dropped.
bool NCP_Read_Request(PppOptionList& reject, const PppReceived& received, GivenAddresses& given)
{
    reject.Clear();
    const bool wellFormed = ForEachPppOption(received.data, [&](const PppOption& option) {
        if (IsAddressOption(option.type) && option.value.size() != 4)
            return false;
        const bool zero = IsAddressOption(option.type) && ReadAddress(option.value) == EFI_IPv4_ADDRESS{};
        switch (option.type) {
        case IpAddress:
            return true;
        case PrimaryDnsAddress:
        case SecondaryDnsAddress:
            if (zero)
                return reject.Add(option.whole);
            (option.type == PrimaryDnsAddress ? given.primaryDns : given.secondaryDns) = ReadAddress(option.value);
            return true;
        default:
            return reject.Add(option.whole);
        }
    });
    if (!wellFormed)
        reject.Clear();
    return wellFormed;
}

// Takes the DNS addresses that a request that was read gives, and answers it.
Check NCP_Answer_Request(PPP_LINK& link, IPCP_SERVICE& ipcp, const PppOptionList& reject, const PppReceived& received,
                         const GivenAddresses& given)
{
    if (given.primaryDns)
        ipcp.primaryDns = *given.primaryDns;
    if (given.secondaryDns)
        ipcp.secondaryDns = *given.secondaryDns;
    if (reject.length != 0)
        return EFI_ERROR(link.LCP_Send_Reject(received)) ? Check::Failed : Check::Refused;
    return EFI_ERROR(link.LCP_Send_Ack(received)) ? Check::Failed : Check::Acked;
}

Check NCP_Configure_Req_Check(PPP_LINK& link, IPCP_SERVICE& ipcp, PppOptionList& reject, const PppReceived& received)
{
    GivenAddresses given;
    return NCP_Read_Request(reject, received, given) ? NCP_Answer_Request(link, ipcp, reject, received, given)
                                                     : Check::Dropped;
}

// The peer's Nak gives the addresses to ask for; options that the client does not know are passed over.
bool NCP_Configure_Nak_Check(IPCP_SERVICE& ipcp, const PppReceived& received)
{
    return ForEachPppOption(received.data, [&](const PppOption& option) {
        if (!IsAddressOption(option.type))
            return true;
        if (option.value.size() != 4)
            return false;
        const EFI_IPv4_ADDRESS value = ReadAddress(option.value);
        if (option.type == IpAddress)
            ipcp.address = value;
        else if (option.type == PrimaryDnsAddress)
            ipcp.primaryDns = value;
        else
            ipcp.secondaryDns = value;
        return true;
    });
}

// The peer's Reject: DNS options are left out from now on; without the address option IP cannot run.
Check NCP_IP_Configure_Reject_Check(IPCP_SERVICE& ipcp, const PppReceived& received)
{
    bool addressRejected = false;
    const bool wellFormed = ForEachPppOption(received.data, [&](const PppOption& option) {
        if (option.type == PrimaryDnsAddress)
            ipcp.wantPrimaryDns = false;
        else if (option.type == SecondaryDnsAddress)
            ipcp.wantSecondaryDns = false;
        else if (option.type == IpAddress)
            addressRejected = true;
        return true;
    });
    return !wellFormed ? Check::Dropped : addressRejected ? Check::Unusable : Check::Acked;
}

} // namespace

EFI_STATUS PPP_LINK::NCP_IP_Send_Config_Req()
{
    uint8_t options[18];
    ByteWriter writer{options};
    WriteAddressOption(writer, IpAddress, ipcp.address);
    if (ipcp.wantPrimaryDns)
        WriteAddressOption(writer, PrimaryDnsAddress, ipcp.primaryDns);
    if (ipcp.wantSecondaryDns)
        WriteAddressOption(writer, SecondaryDnsAddress, ipcp.secondaryDns);
    ipcp.requestIdentifier = NextIdentifier();
    ipcp.requestOutstanding = true;
    return Send(IpcpProtocol, PppCode::ConfigureRequest, ipcp.requestIdentifier, writer.Written());
}

bool PPP_LINK::NCP_IP_Answers_Request(const PppReceived& received)
{
    const bool answers = ipcp.requestOutstanding && received.ReceiveIdentifier == ipcp.requestIdentifier;
    if (answers)
        ipcp.requestOutstanding = false;
    return answers;
}

void PPP_LINK::NCP_IP_Stop_Both()
{
    ipcp.IPCPCurrentState = PppState::Stopped;
    lcp.LCPCurrentState = PppState::Stopped;
}

// A Nak or Reject of the own request; false when nothing more was sent.
bool PPP_LINK::NCP_IP_Renegotiate(const PppReceived& received)
{
    if (!NCP_IP_Answers_Request(received))
        return false;
    if (received.code == PppCode::ConfigureNak)
        return NCP_Configure_Nak_Check(ipcp, received) && !EFI_ERROR(NCP_IP_Send_Config_Req());
    const Check check = NCP_IP_Configure_Reject_Check(ipcp, received);
    if (check == Check::Unusable) {
        if (ipcp.IPCPCurrentState != PppState::Opened)
            NCP_IP_Stop_Both();
        else if (!EFI_ERROR(LCP_Send_Terminate_Req(IpcpProtocol)))
            ipcp.IPCPCurrentState = PppState::Stopping;
        return false;
    }
    return check == Check::Acked && !EFI_ERROR(NCP_IP_Send_Config_Req());
}

void PPP_LINK::NCP_IP_Stopping_State(const PppReceived& received)
{
    switch (received.code) {
    case PppCode::ConfigureReject:
        if (NCP_IP_Configure_Reject_Check(ipcp, received) == Check::Acked)
            NCP_IP_Stop_Both();
        return;
    case PppCode::TerminateRequest:
        LCP_Send_Terminate_Ack(received);
        ipcp.IPCPCurrentState = lcp.LCPCurrentState = PppState::Starting;
        return;
    case PppCode::TerminateAck:
        NCP_IP_Stop_Both();
        return;
    case PppCode::ConfigureRequest:
    case PppCode::ConfigureAck:
    case PppCode::ConfigureNak:
    case PppCode::EchoReply:
        return;
    default:
        LCP_Send_Code_Reject(received);
        return;
    }
}

void PPP_LINK::NCP_IP_Req_Sent_State(const PppReceived& received)
{
    switch (received.code) {
    case PppCode::ConfigureRequest:
        if (NCP_Configure_Req_Check(*this, ipcp, lcp.reject, received) == Check::Acked)
            ipcp.IPCPCurrentState = PppState::AckSent;
        return;
    case PppCode::ConfigureAck:
        if (NCP_IP_Answers_Request(received))
            ipcp.IPCPCurrentState = PppState::AckRcvd;
        return;
    case PppCode::ConfigureNak:
    case PppCode::ConfigureReject:
        NCP_IP_Renegotiate(received);
        return;
    case PppCode::TerminateRequest:
        LCP_Send_Terminate_Ack(received);
        return;
    case PppCode::TerminateAck:
        return;
    default:
        LCP_Send_Code_Reject(received);
        return;
    }
}

void PPP_LINK::NCP_IP_Ack_Rcvd_State(const PppReceived& received)
{
    switch (received.code) {
    case PppCode::ConfigureRequest:
        if (NCP_Configure_Req_Check(*this, ipcp, lcp.reject, received) == Check::Acked)
            ipcp.IPCPCurrentState = PppState::Opened;
        return;
    case PppCode::ConfigureAck:
        if (NCP_IP_Answers_Request(received) && !EFI_ERROR(NCP_IP_Send_Config_Req()))
            ipcp.IPCPCurrentState = PppState::ReqSent;
        return;
    case PppCode::ConfigureNak:
    case PppCode::ConfigureReject:
        if (NCP_IP_Renegotiate(received))
            ipcp.IPCPCurrentState = PppState::ReqSent;
        return;
    case PppCode::TerminateRequest:
        if (!EFI_ERROR(LCP_Send_Terminate_Ack(received)))
            ipcp.IPCPCurrentState = PppState::ReqSent;
        return;
    case PppCode::TerminateAck:
        ipcp.IPCPCurrentState = PppState::ReqSent;
        return;
    default:
        LCP_Send_Code_Reject(received);
        return;
    }
}

void PPP_LINK::NCP_IP_Ack_Sent_State(const PppReceived& received)
{
    switch (received.code) {
    case PppCode::ConfigureRequest:
        if (NCP_Configure_Req_Check(*this, ipcp, lcp.reject, received) == Check::Refused)
            ipcp.IPCPCurrentState = PppState::ReqSent;
        return;
    case PppCode::ConfigureAck:
        if (NCP_IP_Answers_Request(received))
            ipcp.IPCPCurrentState = PppState::Opened;
        return;
    case PppCode::ConfigureNak:
    case PppCode::ConfigureReject:
        NCP_IP_Renegotiate(received);
        return;
    case PppCode::TerminateRequest:
        if (!EFI_ERROR(LCP_Send_Terminate_Ack(received)))
            ipcp.IPCPCurrentState = PppState::ReqSent;
        return;
    case PppCode::TerminateAck:
        return;
    default:
        LCP_Send_Code_Reject(received);
        return;
    }
}

void PPP_LINK::NCP_IP_Opened_State(const PppReceived& received)
{
    switch (received.code) {
    case PppCode::ConfigureRequest: {
        // The own request goes out first, with the addresses it had, then the answer to the peer's; the resends
        // cover an own request that could not go.
        GivenAddresses given;
        if (!NCP_Read_Request(lcp.reject, received, given))
            return;
        NCP_IP_Send_Config_Req();
        const Check check = NCP_Answer_Request(*this, ipcp, lcp.reject, received, given);
        ipcp.IPCPCurrentState = check == Check::Refused ? PppState::ReqSent : PppState::AckSent;
        return;
    }
    case PppCode::ConfigureAck:
    case PppCode::ConfigureNak:
        return;
    case PppCode::ConfigureReject:
        NCP_IP_Renegotiate(received);
        return;
    case PppCode::TerminateRequest:
        ipcp.IPCPCurrentState = PppState::Stopping;
        LCP_Send_Terminate_Ack(received);
        return;
    case PppCode::TerminateAck:
        if (!EFI_ERROR(NCP_IP_Send_Config_Req()))
            ipcp.IPCPCurrentState = PppState::ReqSent;
        return;
    default:
        LCP_Send_Code_Reject(received);
        return;
    }
}

// States 0 to 4 have no row: IPCP waits there for authentication, or has ended.
const PPP_STATE_ENTRY PPP_LINK::IpcpStateTable[] = {
    {PppState::Stopping, &PPP_LINK::NCP_IP_Stopping_State}, {PppState::ReqSent, &PPP_LINK::NCP_IP_Req_Sent_State},
    {PppState::AckRcvd, &PPP_LINK::NCP_IP_Ack_Rcvd_State},  {PppState::AckSent, &PPP_LINK::NCP_IP_Ack_Sent_State},
    {PppState::Opened, &PPP_LINK::NCP_IP_Opened_State},
};

void PPP_LINK::PPP_NCP_IP_Interpret(const PppReceived& received)
{
    RunStateTable(IpcpStateTable, ipcp.IPCPCurrentState, received);
}
