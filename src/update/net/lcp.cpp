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

EFI_STATUS PppLink::SendLcpRequest()
{
    uint8_t options[10];
    ByteWriter writer{options};
    if (lcp.requestMru) {
        writer.Write(MaximumReceiveUnit);
        writer.Write(uint8_t{4});
        writer.WriteBig(lcp.mru);
    }
    if (lcp.requestMagic && lcp.magicNumber != 0) {
        writer.Write(MagicNumber);
        writer.Write(uint8_t{6});
        writer.WriteBig(lcp.magicNumber);
    }
    lcp.requestIdentifier = NextIdentifier();
    return Send(LcpProtocol, PppCode::ConfigureRequest, lcp.requestIdentifier, writer.Written());
}

namespace {

// The peer's Configure-Request: what may stand is acked, a wrong authentication protocol or our own magic number
// is naked, and what the client does not know is rejected.
Check CheckLcpRequest(PppLink& link, LCP_SERVICE& lcp, const PppReceived& received)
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
            if (ReadNumber(option.value) != lcp.magicNumber)
                return true;
            uint8_t suggestion[6] = {MagicNumber, 6};
            ByteWriter{WritableByteSpan{suggestion}.subspan(2)}.WriteBig(FreshMagicNumber(lcp.magicNumber));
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
        return Check::Dropped;
    }
    EFI_STATUS status = EFI_SUCCESS;
    if (lcp.nak.length != 0) {
        lcp.reject.Clear();
        status = link.SendList(received, PppCode::ConfigureNak, lcp.nak);
    } else if (lcp.reject.length != 0) {
        status = link.SendList(received, PppCode::ConfigureReject, lcp.reject);
    } else {
        status = link.SendAck(received);
        return EFI_ERROR(status) ? Check::Failed : Check::Acked;
    }
    return EFI_ERROR(status) ? Check::Failed : Check::Refused;
}

// The peer's Configure-Nak of the own request: a smaller MRU is taken, a magic number clash draws a new one.
bool CheckLcpNak(LCP_SERVICE& lcp, const PppReceived& received)
{
    return ForEachPppOption(received.data, [&](const PppOption& option) {
        if (option.type == MaximumReceiveUnit && option.value.size() == 2) {
            const auto mru = ByteReader{option.value}.ReadBig<uint16_t>();
            if (mru >= SmallestMru && mru <= PppMru)
                lcp.mru = mru;
        } else if (option.type == MagicNumber && option.value.size() == 4) {
            lcp.magicNumber = FreshMagicNumber(lcp.magicNumber);
        }
        return true;
    });
}

// The peer's Configure-Reject: the rejected options are left out from now on.
bool CheckLcpReject(LCP_SERVICE& lcp, const PppReceived& received)
{
    return ForEachPppOption(received.data, [&](const PppOption& option) {
        if (option.type == MaximumReceiveUnit)
            lcp.requestMru = false;
        else if (option.type == MagicNumber)
            lcp.requestMagic = false;
        return true;
    });
}

} // namespace

void PppLink::InterpretLcp(const PppReceived& received)
{
    PppState& state = lcp.LCPCurrentState;
    const auto moveTo = [&](PppState next) { state = next; };
    const auto sent = [](EFI_STATUS status) { return !EFI_ERROR(status); };
    const bool answersRequest = received.identifier == lcp.requestIdentifier;

    // Closing and Stopping only wait for the end of the exchange.
    if (state == PppState::Closing || state == PppState::Stopping) {
        const bool stopping = state == PppState::Stopping;
        switch (received.code) {
        case PppCode::TerminateRequest:
            if (sent(SendTerminateAck(received)) && stopping)
                moveTo(PppState::Starting);
            return;
        case PppCode::TerminateAck:
        case PppCode::CodeReject:
            moveTo(stopping ? PppState::Stopped : PppState::Closed);
            return;
        case PppCode::ConfigureRequest:
        case PppCode::ConfigureAck:
        case PppCode::ConfigureNak:
        case PppCode::ConfigureReject:
        case PppCode::EchoRequest:
        case PppCode::DiscardRequest:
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
        if (state == PppState::Opened && !sent(SendLcpRequest()))
            return;
        const Check check = CheckLcpRequest(*this, lcp, received);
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
        if (state == PppState::ReqSent) {
            moveTo(PppState::AckRcvd);
        } else if (state == PppState::AckSent) {
            moveTo(PppState::Opened);
        } else if (sent(SendLcpRequest())) {
            moveTo(PppState::ReqSent);
        }
        return;
    case PppCode::ConfigureNak:
    case PppCode::ConfigureReject: {
        if (!answersRequest)
            return;
        const bool wellFormed =
            received.code == PppCode::ConfigureNak ? CheckLcpNak(lcp, received) : CheckLcpReject(lcp, received);
        if (wellFormed && sent(SendLcpRequest()) && state != PppState::AckSent)
            moveTo(PppState::ReqSent);
        return;
    }
    case PppCode::TerminateRequest:
        peerTerminated = true;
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
        else if (state == PppState::Opened && sent(SendLcpRequest()))
            moveTo(PppState::ReqSent);
        return;
    case PppCode::CodeReject:
        if (state != PppState::Opened)
            moveTo(PppState::Stopped);
        else if (sent(SendTerminateRequest(LcpProtocol)))
            moveTo(PppState::Stopping);
        return;
    case PppCode::EchoRequest:
        SendEchoReply(received);
        return;
    case PppCode::EchoReply:
        if (state != PppState::Opened)
            SendCodeReject(received);
        return;
    case PppCode::DiscardRequest:
        return;
    default:
        SendCodeReject(received);
        return;
    }
}
