// The IP Control Protocol: the client's address and DNS servers on the PPPoE link.
#include "update/net/ppp_link.h"

#include "common/byte_writer.h"

namespace {

enum IpcpOption : uint8_t { IpAddress = 3, PrimaryDnsAddress = 129, SecondaryDnsAddress = 131 };

constexpr uint16_t IpcpProtocol = static_cast<uint16_t>(PppProtocol::Ipcp);
constexpr uint16_t LcpProtocol = static_cast<uint16_t>(PppProtocol::Lcp);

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

// The peer's request: its own address is acked and not taken, DNS addresses of 0 and unknown options are rejected.
Check CheckIpcpRequest(PppLink& link, IPCP_SERVICE& ipcp, PppOptionList& reject, const PppReceived& received)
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
            (option.type == PrimaryDnsAddress ? ipcp.primaryDns : ipcp.secondaryDns) = ReadAddress(option.value);
            return true;
        default:
            return reject.Add(option.whole);
        }
    });
    if (!wellFormed) {
        reject.Clear();
        return Check::Dropped;
    }
    if (reject.length != 0)
        return EFI_ERROR(link.SendList(received, PppCode::ConfigureReject, reject)) ? Check::Failed : Check::Refused;
    return EFI_ERROR(link.SendAck(received)) ? Check::Failed : Check::Acked;
}

// The peer's Nak gives the addresses to ask for; options that the client does not know are passed over.
bool CheckIpcpNak(IPCP_SERVICE& ipcp, const PppReceived& received)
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
Check CheckIpcpReject(IPCP_SERVICE& ipcp, const PppReceived& received)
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

EFI_STATUS PppLink::SendIpcpRequest()
{
    uint8_t options[18];
    ByteWriter writer{options};
    WriteAddressOption(writer, IpAddress, ipcp.address);
    if (ipcp.wantPrimaryDns)
        WriteAddressOption(writer, PrimaryDnsAddress, ipcp.primaryDns);
    if (ipcp.wantSecondaryDns)
        WriteAddressOption(writer, SecondaryDnsAddress, ipcp.secondaryDns);
    ipcp.requestIdentifier = NextIdentifier();
    return Send(IpcpProtocol, PppCode::ConfigureRequest, ipcp.requestIdentifier, writer.Written());
}

void PppLink::InterpretIpcp(const PppReceived& received)
{
    PppState& state = ipcp.IPCPCurrentState;
    const auto moveTo = [&](PppState next) { state = next; };
    const auto sent = [](EFI_STATUS status) { return !EFI_ERROR(status); };
    const bool answersRequest = received.identifier == ipcp.requestIdentifier;
    const auto stopBoth = [&] {
        moveTo(PppState::Stopped);
        lcp.LCPCurrentState = PppState::Stopped;
    };

    if (state == PppState::Stopping) {
        switch (received.code) {
        case PppCode::ConfigureReject:
            if (CheckIpcpReject(ipcp, received) == Check::Acked)
                stopBoth();
            return;
        case PppCode::TerminateRequest:
            SendTerminateAck(received);
            moveTo(PppState::Starting);
            lcp.LCPCurrentState = PppState::Starting;
            return;
        case PppCode::TerminateAck:
            stopBoth();
            return;
        case PppCode::ConfigureRequest:
        case PppCode::ConfigureAck:
        case PppCode::ConfigureNak:
        case PppCode::EchoReply:
            return;
        default:
            SendCodeReject(received);
            return;
        }
    }
    if (state < PppState::ReqSent)
        return;

    switch (received.code) {
    case PppCode::ConfigureRequest: {
        if (state == PppState::Opened && !sent(SendIpcpRequest()))
            return;
        const Check check = CheckIpcpRequest(*this, ipcp, lcp.reject, received);
        if (check == Check::Dropped || check == Check::Failed)
            return;
        const bool acked = check == Check::Acked;
        if (state == PppState::ReqSent)
            moveTo(acked ? PppState::AckSent : PppState::ReqSent);
        else if (state == PppState::AckRcvd)
            moveTo(acked ? PppState::Opened : PppState::AckRcvd);
        else
            moveTo(acked ? PppState::AckSent : PppState::ReqSent);
        return;
    }
    case PppCode::ConfigureAck:
        if (!answersRequest)
            return;
        if (state == PppState::ReqSent)
            moveTo(PppState::AckRcvd);
        else if (state == PppState::AckSent)
            moveTo(PppState::Opened);
        else if (sent(SendIpcpRequest()))
            moveTo(PppState::ReqSent);
        return;
    case PppCode::ConfigureNak:
        if (answersRequest && CheckIpcpNak(ipcp, received) && sent(SendIpcpRequest()) && state != PppState::AckSent)
            moveTo(PppState::ReqSent);
        return;
    case PppCode::ConfigureReject: {
        if (!answersRequest)
            return;
        const Check check = CheckIpcpReject(ipcp, received);
        if (check == Check::Dropped)
            return;
        if (check == Check::Unusable) {
            if (state != PppState::Opened)
                stopBoth();
            else if (sent(SendTerminateRequest(LcpProtocol)))
                moveTo(PppState::Stopping);
            return;
        }
        if (sent(SendIpcpRequest()) && state != PppState::AckSent)
            moveTo(PppState::ReqSent);
        return;
    }
    case PppCode::TerminateRequest:
        if (state == PppState::Opened) {
            moveTo(PppState::Stopping);
            SendTerminateAck(received);
        } else if (sent(SendTerminateAck(received)) && state != PppState::ReqSent) {
            moveTo(PppState::ReqSent);
        }
        return;
    case PppCode::TerminateAck:
        if (state == PppState::AckRcvd)
            moveTo(PppState::ReqSent);
        else if (state == PppState::Opened && sent(SendIpcpRequest()))
            moveTo(PppState::ReqSent);
        return;
    default:
        SendCodeReject(received);
        return;
    }
}
