#include "update/net/ppp_link.h"

#include "common/byte_writer.h"
#include "common/pool.h"

#include <algorithm>

namespace {

constexpr size_t PppHeaderSize = 4;
constexpr size_t ProtocolFieldSize = 2;
constexpr size_t EchoHeaderSize = 8;

template <size_t Capacity>
uint8_t CopyCredential(char (&field)[Capacity], const char* text, size_t length)
{
    const size_t copied = std::min({length, Capacity, std::string_view{text, Capacity}.find('\0')});
    std::copy_n(text, copied, field);
    return static_cast<uint8_t>(copied);
}

} // namespace

bool PppOptionList::Add(ByteSpan option)
{
    if (option.size() > sizeof(bytes) - length)
        return false;
    length = static_cast<uint16_t>(length + CopyBytes(WritableByteSpan{bytes}.subspan(length), option));
    return true;
}

void PPP_LINK::PPP_Environment_Init(const PPPOE_CONFIG& config, uint32_t magicNumber)
{
    lcp = {};
    lcp.LCPCurrentState = PppState::Initial;
    lcp.mru = config.MruRequest && config.Mru != 0 && config.Mru <= PppMru ? config.Mru : PppMru;
    lcp.peerMru = PppMru;
    lcp.own.magicNumber = magicNumber;
    lcp.own.requestMru = config.MruRequest != 0;
    lcp.own.requestMagic = magicNumber != 0;

    pap = {};
    pap.peerIdLength = CopyCredential(pap.peerId, config.Login_Name, config.LoginNameLength);
    pap.passwordLength = CopyCredential(pap.password, config.Login_Password, config.PasswordLength);
    chap = {};
    chap.nameLength = CopyCredential(chap.name, config.Login_Name, config.LoginNameLength);
    chap.PasswordLength = CopyCredential(chap.secret, config.Login_Password, config.PasswordLength);

    ipcp = {};
    ipcp.wantPrimaryDns = true;
    ipcp.wantSecondaryDns = true;
    ipcp.address = config.IpAddress;
    ipcp.primaryDns = config.PrimaryDns;
    ipcp.secondaryDns = config.SecondaryDns;

    phase = PppPhase::None;
    currentProtocol = 0;
    PppAuthChoice = PppAuthentication::None;
    authenticated = false;
    peerTerminated = false;
    PppIdentifier = 0;
}

void PPP_LINK::SetSink(PppFrameSink frameSink, void* context)
{
    sink = frameSink;
    sinkContext = context;
}

void PPP_LINK::Wipe()
{
    WipeMemory(&pap, sizeof(pap));
    WipeMemory(&chap, sizeof(chap));
}

Bytes PPP_LINK::PPP_Build_Frame(size_t size, uint16_t protocol) const
{
    Bytes frame = BuildSessionFrame(header, ProtocolFieldSize + size);
    if (!frame.empty())
        ByteWriter{WritableByteSpan{frame.data(), frame.size()}.subspan(PppoeFrameHeaderSize)}.WriteBig(protocol);
    return frame;
}

EFI_STATUS PPP_LINK::SendRaw(uint16_t protocol, ByteSpan information)
{
    Bytes frame = PPP_Build_Frame(information.size(), protocol);
    if (frame.empty())
        return EFI_OUT_OF_RESOURCES;
    ByteWriter writer{WritableByteSpan{frame.data(), frame.size()}.subspan(PppoeFrameHeaderSize + ProtocolFieldSize)};
    writer.WriteBytes(information);
    if (sink)
        sink(sinkContext, std::move(frame));
    return EFI_SUCCESS;
}

EFI_STATUS PPP_LINK::Send(uint16_t protocol, PppCode code, uint8_t identifier, ByteSpan data)
{
    uint8_t packet[SessionPayloadLimit - ProtocolFieldSize];
    if (data.size() > sizeof(packet) - PppHeaderSize)
        return EFI_BAD_BUFFER_SIZE;
    ByteWriter writer{packet};
    writer.Write(code);
    writer.Write(identifier);
    writer.WriteBig(static_cast<uint16_t>(PppHeaderSize + data.size()));
    writer.WriteBytes(data);
    return SendRaw(protocol, writer.Written());
}

EFI_STATUS PPP_LINK::LCP_Send_Ack(const PppReceived& received)
{
    return Send(received.protocol, PppCode::ConfigureAck, received.ReceiveIdentifier, received.data);
}

EFI_STATUS PPP_LINK::LCP_Send_Nak(const PppReceived& received)
{
    const EFI_STATUS status =
        Send(received.protocol, PppCode::ConfigureNak, received.ReceiveIdentifier, lcp.nak.Bytes());
    lcp.nak.Clear();
    return status;
}

EFI_STATUS PPP_LINK::LCP_Send_Reject(const PppReceived& received)
{
    const EFI_STATUS status =
        Send(received.protocol, PppCode::ConfigureReject, received.ReceiveIdentifier, lcp.reject.Bytes());
    lcp.reject.Clear();
    return status;
}

EFI_STATUS PPP_LINK::LCP_Send_Terminate_Req(uint16_t protocol)
{
    return Send(protocol, PppCode::TerminateRequest, NextIdentifier(), {});
}

EFI_STATUS PPP_LINK::LCP_Send_Terminate_Ack(const PppReceived& received)
{
    const EFI_STATUS status = Send(received.protocol, PppCode::TerminateAck, received.ReceiveIdentifier, received.data);
    if (!EFI_ERROR(status))
        phase = received.protocol == static_cast<uint16_t>(PppProtocol::Lcp) ? PppPhase::Lcp : PppPhase::Network;
    return status;
}

// The rejected packet goes back whole, cut where the peer's MRU ends.
EFI_STATUS PPP_LINK::LCP_Send_Code_Reject(const PppReceived& received)
{
    const size_t room = std::min(lcp.peerMru, PppMru) - PppHeaderSize;
    const EFI_STATUS status = Send(received.protocol, PppCode::CodeReject, received.ReceiveIdentifier,
                                   received.packet.first(std::min(received.packet.size(), room)));
    if (!EFI_ERROR(status))
        phase = received.protocol == static_cast<uint16_t>(PppProtocol::Lcp) ? PppPhase::Lcp : PppPhase::Network;
    return status;
}

// Its identifier is the byte at the identifier's place in the rejected packet.
EFI_STATUS PPP_LINK::LCP_Send_Protocol_Reject(uint16_t protocol, ByteSpan information)
{
    uint8_t data[PppMru];
    ByteWriter writer{data};
    writer.WriteBig(protocol);
    const size_t room = std::min(lcp.peerMru, PppMru) - PppHeaderSize - ProtocolFieldSize;
    writer.WriteBytes(information.first(std::min(information.size(), room)));
    const uint8_t identifier = information.size() >= 2 ? information[1] : 0;
    return Send(static_cast<uint16_t>(PppProtocol::Lcp), PppCode::ProtocolReject, identifier, writer.Written());
}

EFI_STATUS PPP_LINK::LCP_Send_Echo_Reply(const PppReceived& received)
{
    uint8_t data[PppMru];
    ByteWriter writer{data};
    writer.WriteBig(lcp.own.magicNumber);
    writer.WriteBytes(received.data.subspan(sizeof(uint32_t)));
    return Send(received.protocol, PppCode::EchoReply, received.ReceiveIdentifier, writer.Written());
}

void PPP_LINK::PPP_Interpret(ByteSpan payload)
{
    const auto packet = ParsePppPacket(payload);
    if (!packet)
        return;
    const PppReceived received{packet->protocol, static_cast<PppCode>(packet->code), packet->identifier, packet->packet,
                               packet->data};
    switch (static_cast<PppProtocol>(packet->protocol)) {
    case PppProtocol::Ip:
        currentProtocol = packet->protocol;
        return;
    case PppProtocol::Lcp:
        currentProtocol = packet->protocol;
        if (received.code == PppCode::EchoRequest && received.packet.size() < EchoHeaderSize)
            return;
        PPP_LCP_Interpret(received);
        return;
    case PppProtocol::Ipcp:
        currentProtocol = packet->protocol;
        PPP_NCP_IP_Interpret(received);
        return;
    case PppProtocol::Pap:
        currentProtocol = packet->protocol;
        PPP_PAP_Interpret(received);
        return;
    case PppProtocol::Chap:
        currentProtocol = packet->protocol;
        PPP_CHAP_Interpret(received);
        return;
    }
    LCP_Send_Protocol_Reject(packet->protocol, packet->information);
}

EFI_STATUS PPP_LINK::LCP_Output(PppCode action)
{
    switch (action) {
    case PppCode::ConfigureRequest:
        return LCP_Send_Config_Req();
    case PppCode::TerminateRequest:
        return LCP_Send_Terminate_Req(static_cast<uint16_t>(PppProtocol::Lcp));
    default:
        return EFI_SUCCESS;
    }
}

EFI_STATUS PPP_LINK::PPP_Check_Output()
{
    const bool lcpOpened = lcp.LCPCurrentState == PppState::Opened;
    switch (phase) {
    case PppPhase::Lcp: {
        const EFI_STATUS status = LCP_Output(PppCode::ConfigureRequest);
        if (!EFI_ERROR(status) && (lcpOpened || lcp.LCPCurrentState == PppState::Closed))
            lcp.LCPCurrentState = PppState::ReqSent;
        return status;
    }
    case PppPhase::Pap: {
        if (!lcpOpened)
            return EFI_INVALID_PARAMETER;
        const EFI_STATUS status = PAP_Send_Authentication();
        if (!EFI_ERROR(status))
            pap.state = PapState::RequestSent;
        return status;
    }
    case PppPhase::Chap:
        return lcpOpened ? EFI_SUCCESS : EFI_INVALID_PARAMETER;
    case PppPhase::Network:
        return lcpOpened ? NCP_IP_Send_Config_Req() : EFI_INVALID_PARAMETER;
    case PppPhase::None:
        break;
    }
    return EFI_INVALID_PARAMETER;
}

void PPP_LINK::ResendUnanswered()
{
    const auto unanswered = [](PppState state) { return state == PppState::ReqSent || state == PppState::AckSent; };
    if (unanswered(lcp.LCPCurrentState)) {
        LCP_Send_Config_Req();
        return;
    }
    if (lcp.LCPCurrentState != PppState::Opened)
        return;
    if (phase == PppPhase::Pap && pap.state == PapState::RequestSent)
        PAP_Send_Authentication();
    else if (phase == PppPhase::Network && unanswered(ipcp.IPCPCurrentState))
        NCP_IP_Send_Config_Req();
}
