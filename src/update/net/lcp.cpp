// The Link Control Protocol: the client's own request, the checks of the peer's packets and the state table.
#include "update/net/net_random.h"
#include "update/net/ppp_link.h"

#include "common/byte_writer.h"

namespace {

enum LcpOption : uint8_t {
    MaximumReceiveUnit = 1,
    AsyncControlCharacterMap = 2,
    AuthenticationProtocol = 3,
    MagicNumber = 5,
    ProtocolFieldCompression = 7,
    AddressControlFieldCompression = 8,
    FcsAlternatives = 9,
};

constexpr uint8_t ChapMd5 = 5;
constexpr uint16_t LcpProtocol = static_cast<uint16_t>(PppProtocol::Lcp);
constexpr uint16_t SmallestMru = 64;

enum class Check { Acked, Refused, Dropped, Failed };

uint32_t ReadNumber(ByteSpan value)
{
    return ByteReader{value}.ReadBig<uint32_t>();
}

// A magic number other than the one given and than 0, which RFC 1661 forbids.
uint32_t FreshMagicNumber(uint32_t avoided)
{
    uint32_t fresh = NetRandomFromTime();
    if (fresh == avoided || fresh == 0)
        fresh = avoided * 2654435761u + 0x9E3779B9u;
    return fresh == 0 ? 1 : fresh;
}

} // namespace

EFI_STATUS PPP_LINK::LCP_Send_Config_Req()
{
    uint8_t options[10];
    ByteWriter writer{options};
    if (lcp.own.requestMru) {
        writer.Write(MaximumReceiveUnit);
        writer.Write(uint8_t{4});
        writer.WriteBig(lcp.mru);
    }
    if (lcp.own.requestMagic && lcp.own.magicNumber != 0) {
        writer.Write(MagicNumber);
        writer.Write(uint8_t{6});
        writer.WriteBig(lcp.own.magicNumber);
    }
    lcp.requestIdentifier = NextIdentifier();
    lcp.requestOutstanding = true;
    return Send(LcpProtocol, PppCode::ConfigureRequest, lcp.requestIdentifier, writer.Written());
}

namespace {

// The peer's Configure-Request, read into the lists: what may stand is acked, a wrong authentication protocol or our
// own magic number is naked, and what the client does not know is rejected. False for a malformed request, which is
// dropped.
bool LCP_Read_Request(PPP_LINK& link, LCP_SERVICE& lcp, const PppReceived& received)
{
    lcp.nak.Clear();
    lcp.reject.Clear();
    link.PppAuthChoice = PppAuthentication::None;
    const bool wellFormed = ForEachPppOption(received.data, [&](const PppOption& option) {
        switch (option.type) {
        case MaximumReceiveUnit:
            if (option.value.size() != 2)
                return false;
            lcp.peerMru = ByteReader{option.value}.ReadBig<uint16_t>();
            return true;
        case AsyncControlCharacterMap:
            return option.value.size() == 4;
        case AuthenticationProtocol: {
            if (option.value.size() < 2)
                return false;
            const auto protocol = static_cast<PppProtocol>(ByteReader{option.value}.ReadBig<uint16_t>());
            if (protocol == PppProtocol::Chap && option.value.size() == 3 && option.value[2] == ChapMd5) {
                link.PppAuthChoice = PppAuthentication::Chap;
                return true;
            }
            if (protocol == PppProtocol::Pap && option.value.size() == 2) {
                link.PppAuthChoice = PppAuthentication::Pap;
                return true;
            }
            // CHAP with another algorithm is offered again with MD5, anything else becomes PAP.
            static constexpr uint8_t ChapWithMd5[] = {AuthenticationProtocol, 5, 0xC2, 0x23, ChapMd5};
            static constexpr uint8_t PapInstead[] = {AuthenticationProtocol, 4, 0xC0, 0x23};
            return protocol == PppProtocol::Chap ? lcp.nak.Add(ChapWithMd5) : lcp.nak.Add(PapInstead);
        }
        case MagicNumber: {
            if (option.value.size() != 4)
                return false;
            if (ReadNumber(option.value) != lcp.own.magicNumber)
                return true;
            uint8_t suggestion[6] = {MagicNumber, 6};
            ByteWriter{WritableByteSpan{suggestion}.subspan(2)}.WriteBig(FreshMagicNumber(lcp.own.magicNumber));
            return lcp.nak.Add(suggestion);
        }
        case ProtocolFieldCompression:
        case AddressControlFieldCompression:
        case FcsAlternatives:
            return true;
        default:
            return lcp.reject.Add(option.whole);
        }
    });
    if (!wellFormed) {
        lcp.nak.Clear();
        lcp.reject.Clear();
    }
    return wellFormed;
}

// The answer to a request that was read: the Nak list if any, else the Reject list, else an Ack.
Check LCP_Answer_Request(PPP_LINK& link, LCP_SERVICE& lcp, const PppReceived& received)
{
    EFI_STATUS status = EFI_SUCCESS;
    if (lcp.nak.length != 0) {
        lcp.reject.Clear();
        status = link.LCP_Send_Nak(received);
    } else if (lcp.reject.length != 0) {
        status = link.LCP_Send_Reject(received);
    } else {
        status = link.LCP_Send_Ack(received);
        return EFI_ERROR(status) ? Check::Failed : Check::Acked;
    }
    return EFI_ERROR(status) ? Check::Failed : Check::Refused;
}

Check LCP_Configure_Req_Check(PPP_LINK& link, LCP_SERVICE& lcp, const PppReceived& received)
{
    return LCP_Read_Request(link, lcp, received) ? LCP_Answer_Request(link, lcp, received) : Check::Dropped;
}

// The peer's Configure-Nak of the own request: a smaller MRU is taken, a magic number clash draws a new one.
bool LCP_Configure_Nak_Check(LCP_SERVICE& lcp, const PppReceived& received)
{
    return ForEachPppOption(received.data, [&](const PppOption& option) {
        if (option.type == MaximumReceiveUnit && option.value.size() == 2) {
            const auto mru = ByteReader{option.value}.ReadBig<uint16_t>();
            if (mru >= SmallestMru && mru <= PppMru)
                lcp.mru = mru;
        } else if (option.type == MagicNumber && option.value.size() == 4) {
            lcp.own.magicNumber = FreshMagicNumber(lcp.own.magicNumber);
        }
        return true;
    });
}

// The peer's Configure-Reject: the rejected options are left out from now on.
bool LCP_Configure_Reject_Check(LCP_SERVICE& lcp, const PppReceived& received)
{
    return ForEachPppOption(received.data, [&](const PppOption& option) {
        if (option.type == MaximumReceiveUnit)
            lcp.own.requestMru = false;
        else if (option.type == MagicNumber)
            lcp.own.requestMagic = false;
        return true;
    });
}

} // namespace

// The answer to the request in flight; a repeated or late one is passed over.
bool PPP_LINK::LCP_Answers_Request(const PppReceived& received)
{
    const bool answers = lcp.requestOutstanding && received.ReceiveIdentifier == lcp.requestIdentifier;
    if (answers)
        lcp.requestOutstanding = false;
    return answers;
}

// A Nak or Reject of the own request: the options change, and a new request goes out.
bool PPP_LINK::LCP_Renegotiate(const PppReceived& received)
{
    if (!LCP_Answers_Request(received))
        return false;
    const bool wellFormed = received.code == PppCode::ConfigureNak ? LCP_Configure_Nak_Check(lcp, received)
                                                                   : LCP_Configure_Reject_Check(lcp, received);
    return wellFormed && !EFI_ERROR(LCP_Send_Config_Req());
}

// What every state that negotiates does alike.
void PPP_LINK::LCP_Common(const PppReceived& received)
{
    switch (received.code) {
    case PppCode::TerminateRequest:
        peerTerminated = true;
        LCP_Send_Terminate_Ack(received);
        return;
    case PppCode::TerminateAck:
    case PppCode::DiscardRequest:
        return;
    case PppCode::CodeReject:
        lcp.LCPCurrentState = PppState::Stopped;
        return;
    case PppCode::EchoRequest:
        LCP_Send_Echo_Reply(received);
        return;
    default:
        LCP_Send_Code_Reject(received);
        return;
    }
}

void PPP_LINK::LCP_Closing_State(const PppReceived& received)
{
    switch (received.code) {
    case PppCode::TerminateRequest:
        LCP_Send_Terminate_Ack(received);
        return;
    case PppCode::TerminateAck:
    case PppCode::CodeReject:
        lcp.LCPCurrentState = PppState::Closed;
        return;
    case PppCode::ConfigureRequest:
    case PppCode::ConfigureAck:
    case PppCode::ConfigureNak:
    case PppCode::ConfigureReject:
    case PppCode::EchoRequest:
    case PppCode::DiscardRequest:
        return;
    default:
        LCP_Send_Code_Reject(received);
        return;
    }
}

void PPP_LINK::LCP_Stopping_State(const PppReceived& received)
{
    switch (received.code) {
    case PppCode::TerminateRequest:
        if (!EFI_ERROR(LCP_Send_Terminate_Ack(received)))
            lcp.LCPCurrentState = PppState::Starting;
        return;
    case PppCode::TerminateAck:
    case PppCode::CodeReject:
        lcp.LCPCurrentState = PppState::Stopped;
        return;
    case PppCode::ConfigureRequest:
    case PppCode::ConfigureAck:
    case PppCode::ConfigureNak:
    case PppCode::ConfigureReject:
    case PppCode::EchoRequest:
    case PppCode::DiscardRequest:
        return;
    default:
        LCP_Send_Code_Reject(received);
        return;
    }
}

void PPP_LINK::LCP_Req_Sent_State(const PppReceived& received)
{
    switch (received.code) {
    case PppCode::ConfigureRequest:
        if (LCP_Configure_Req_Check(*this, lcp, received) == Check::Acked)
            lcp.LCPCurrentState = PppState::AckSent;
        return;
    case PppCode::ConfigureAck:
        if (LCP_Answers_Request(received))
            lcp.LCPCurrentState = PppState::AckRcvd;
        return;
    case PppCode::ConfigureNak:
    case PppCode::ConfigureReject:
        LCP_Renegotiate(received);
        return;
    default:
        LCP_Common(received);
        return;
    }
}

void PPP_LINK::LCP_Ack_Rcvd_State(const PppReceived& received)
{
    switch (received.code) {
    case PppCode::ConfigureRequest:
        if (LCP_Configure_Req_Check(*this, lcp, received) == Check::Acked)
            lcp.LCPCurrentState = PppState::Opened;
        return;
    case PppCode::ConfigureAck:
        if (LCP_Answers_Request(received) && !EFI_ERROR(LCP_Send_Config_Req()))
            lcp.LCPCurrentState = PppState::ReqSent;
        return;
    case PppCode::ConfigureNak:
    case PppCode::ConfigureReject:
        if (LCP_Renegotiate(received))
            lcp.LCPCurrentState = PppState::ReqSent;
        return;
    case PppCode::TerminateRequest:
        peerTerminated = true;
        if (!EFI_ERROR(LCP_Send_Terminate_Ack(received)))
            lcp.LCPCurrentState = PppState::ReqSent;
        return;
    case PppCode::TerminateAck:
        lcp.LCPCurrentState = PppState::ReqSent;
        return;
    default:
        LCP_Common(received);
        return;
    }
}

void PPP_LINK::LCP_Ack_Sent_State(const PppReceived& received)
{
    switch (received.code) {
    case PppCode::ConfigureRequest: {
        // A request that was not acked, for whatever reason, leaves the peer's side of the link unsettled.
        const Check check = LCP_Configure_Req_Check(*this, lcp, received);
        if (check == Check::Refused || check == Check::Failed)
            lcp.LCPCurrentState = PppState::ReqSent;
        return;
    }
    case PppCode::ConfigureAck:
        if (LCP_Answers_Request(received))
            lcp.LCPCurrentState = PppState::Opened;
        return;
    case PppCode::ConfigureNak:
    case PppCode::ConfigureReject:
        LCP_Renegotiate(received);
        return;
    case PppCode::TerminateRequest:
        peerTerminated = true;
        if (!EFI_ERROR(LCP_Send_Terminate_Ack(received)))
            lcp.LCPCurrentState = PppState::ReqSent;
        return;
    default:
        LCP_Common(received);
        return;
    }
}

// A request of the peer on an open link negotiates it again: the own request goes out first, then the answer to the
// peer's. An answer to the own request cannot come, since nothing is asked.
void PPP_LINK::LCP_Opened_State(const PppReceived& received)
{
    switch (received.code) {
    case PppCode::ConfigureRequest: {
        if (!LCP_Read_Request(*this, lcp, received))
            return;
        if (EFI_ERROR(LCP_Send_Config_Req())) {
            lcp.nak.Clear();
            lcp.reject.Clear();
            return;
        }
        const Check check = LCP_Answer_Request(*this, lcp, received);
        if (check != Check::Failed)
            lcp.LCPCurrentState = check == Check::Acked ? PppState::AckSent : PppState::ReqSent;
        return;
    }
    case PppCode::ConfigureAck:
    case PppCode::ConfigureNak:
    case PppCode::ConfigureReject:
        return;
    case PppCode::TerminateRequest:
        peerTerminated = true;
        lcp.LCPCurrentState = PppState::Stopping;
        LCP_Send_Terminate_Ack(received);
        return;
    case PppCode::TerminateAck:
        if (!EFI_ERROR(LCP_Send_Config_Req()))
            lcp.LCPCurrentState = PppState::ReqSent;
        return;
    case PppCode::CodeReject:
        if (!EFI_ERROR(LCP_Output(PppCode::TerminateRequest)))
            lcp.LCPCurrentState = PppState::Stopping;
        return;
    case PppCode::EchoReply:
        return;
    default:
        LCP_Common(received);
        return;
    }
}

// Starting, Stopped and Closed ignore what comes, as does Initial, which has no row.
const PPP_STATE_ENTRY PPP_LINK::LcpStateTable[] = {
    {PppState::Starting, nullptr},
    {PppState::Stopped, nullptr},
    {PppState::Closed, nullptr},
    {PppState::Closing, &PPP_LINK::LCP_Closing_State},
    {PppState::Stopping, &PPP_LINK::LCP_Stopping_State},
    {PppState::ReqSent, &PPP_LINK::LCP_Req_Sent_State},
    {PppState::AckRcvd, &PPP_LINK::LCP_Ack_Rcvd_State},
    {PppState::AckSent, &PPP_LINK::LCP_Ack_Sent_State},
    {PppState::Opened, &PPP_LINK::LCP_Opened_State},
};

void PPP_LINK::PPP_LCP_Interpret(const PppReceived& received)
{
    RunStateTable(LcpStateTable, lcp.LCPCurrentState, received);
}
