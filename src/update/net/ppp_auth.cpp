// Authentication of the client to the peer, with PAP or with CHAP and MD5. The client never asks the peer to
// authenticate itself.
#include "update/net/md5.h"
#include "update/net/ppp_link.h"

#include "common/byte_writer.h"
#include "common/pool.h"

namespace {

constexpr uint16_t PapProtocol = static_cast<uint16_t>(PppProtocol::Pap);
constexpr uint16_t ChapProtocol = static_cast<uint16_t>(PppProtocol::Chap);

enum class PapCode : uint8_t { AuthenticateRequest = 1, AuthenticateAck = 2, AuthenticateNak = 3 };
enum class ChapCode : uint8_t { Challenge = 1, Response = 2, Success = 3, Failure = 4 };

// Zeroes the copy of a secret when it goes.
template <size_t Size>
struct WipedBuffer {
    uint8_t bytes[Size];
    WipedBuffer() = default;
    WipedBuffer(const WipedBuffer&) = delete;
    WipedBuffer& operator=(const WipedBuffer&) = delete;
    ~WipedBuffer() { WipeMemory(bytes, sizeof(bytes)); }
};

} // namespace

EFI_STATUS PPP_LINK::PAP_Send_Authentication()
{
    WipedBuffer<2 + 2 * PppoeCredentialLength> data;
    ByteWriter writer{data.bytes};
    writer.Write(pap.peerIdLength);
    writer.WriteBytes({reinterpret_cast<const uint8_t*>(pap.peerId), pap.peerIdLength});
    writer.Write(pap.passwordLength);
    writer.WriteBytes({reinterpret_cast<const uint8_t*>(pap.password), pap.passwordLength});
    pap.requestIdentifier = NextIdentifier();
    if (pap.state != PapState::RequestSent)
        pap.firstIdentifier = pap.requestIdentifier;
    return Send(PapProtocol, static_cast<PppCode>(PapCode::AuthenticateRequest), pap.requestIdentifier,
                writer.Written());
}

void PPP_LINK::Authenticated()
{
    authenticated = true;
    if (ipcp.IPCPCurrentState == PppState::Initial)
        ipcp.IPCPCurrentState = PppState::ReqSent;
}

void PPP_LINK::PPP_PAP_Interpret(const PppReceived& received)
{
    // A peer slower than the resends answers an earlier request, which a failed check answers with its only Nak.
    const auto sentSince = [&](uint8_t identifier) { return static_cast<uint8_t>(identifier - pap.firstIdentifier); };
    if (pap.state != PapState::RequestSent || sentSince(received.ReceiveIdentifier) > sentSince(pap.requestIdentifier))
        return;
    switch (static_cast<PapCode>(received.code)) {
    case PapCode::AuthenticateAck:
        pap.state = PapState::Acknowledged;
        Authenticated();
        return;
    case PapCode::AuthenticateNak:
        pap.state = PapState::Refused;
        return;
    default:
        return;
    }
}

// The MD5 of the challenge's identifier, the secret and the challenge's value, with the own name. A challenge whose
// value is empty or overruns the packet gets no answer.
EFI_STATUS PPP_LINK::CHAP_Send_Response(const PppReceived& received)
{
    ByteReader reader{received.data};
    const auto valueSize = reader.Read<uint8_t>();
    const ByteSpan challenge = reader.ReadBytes(valueSize);
    if (!reader.Ok() || valueSize == 0)
        return EFI_INVALID_PARAMETER;
    Md5 md5;
    md5.Add(std::array<uint8_t, 1>{received.ReceiveIdentifier});
    md5.Add({reinterpret_cast<const uint8_t*>(chap.secret), chap.PasswordLength});
    md5.Add(challenge);
    const Md5Digest digest = md5.Finish();

    uint8_t data[1 + sizeof(digest) + PppoeCredentialLength];
    ByteWriter writer{data};
    writer.Write(static_cast<uint8_t>(digest.size()));
    writer.WriteBytes(digest);
    writer.WriteBytes({reinterpret_cast<const uint8_t*>(chap.name), chap.nameLength});
    return Send(ChapProtocol, static_cast<PppCode>(ChapCode::Response), received.ReceiveIdentifier, writer.Written());
}

void PPP_LINK::PPP_CHAP_Interpret(const PppReceived& received)
{
    if (lcp.LCPCurrentState != PppState::Opened)
        return;
    switch (static_cast<ChapCode>(received.code)) {
    case ChapCode::Challenge:
        if (!EFI_ERROR(CHAP_Send_Response(received)))
            chap.state = ChapState::Responded;
        return;
    case ChapCode::Success:
        if (chap.state == ChapState::Responded) {
            chap.state = ChapState::Succeeded;
            Authenticated();
        }
        return;
    case ChapCode::Failure:
        if (chap.state == ChapState::Responded)
            chap.state = ChapState::Failed;
        return;
    default:
        return;
    }
}
