// The PPP link inside a PPPoE session: LCP, then PAP or CHAP, then IPCP. Received packets come in through
// Interpret; what the automata answer goes out through the link's frame sink. Nothing here touches the network, so
// the automata can be driven by tests and fuzzed.
#pragma once

#include "protocols/network_client.h"
#include "update/net/ppp_packet.h"
#include "update/net/pppoe_frame.h"

enum class PppPhase : uint16_t { None, Lcp, Pap, Chap, Network };

// RFC 1661's numbering, shared by LCP and IPCP.
enum class PppState : uint8_t {
    Initial,
    Starting,
    Closed,
    Stopped,
    Closing,
    Stopping,
    ReqSent,
    AckRcvd,
    AckSent,
    Opened,
};

enum class PppAuthentication : uint8_t { None, Chap, Pap };

constexpr uint16_t PppMru = 1492;

// The lists of options that a Configure-Nak or Configure-Reject sends back, bounded by the MRU.
struct PppOptionList {
    uint8_t bytes[PppMru - 4];
    uint16_t length;

    bool Add(ByteSpan option);
    ByteSpan Bytes() const { return {bytes, length}; }
    void Clear() { length = 0; }
};

struct LCP_SERVICE {
    PppState LCPCurrentState;
    uint16_t mru;
    uint16_t peerMru;
    uint32_t magicNumber; // the own one: requested, compared and echoed in this order of bytes
    bool requestMru;
    bool requestMagic;
    uint8_t requestIdentifier; // of the last Configure-Request sent
    PppOptionList nak;
    PppOptionList reject;
};

enum class PapState : uint8_t { Idle, RequestSent, Acknowledged, Refused };

struct PAP_SERVICE {
    PapState state;
    uint8_t peerIdLength;
    uint8_t passwordLength;
    uint8_t requestIdentifier;
    char peerId[PppoeCredentialLength];
    char password[PppoeCredentialLength];
};

enum class ChapState : uint16_t { Idle, Responded, Succeeded, Failed = 4 };

struct CHAP_SERVICE {
    ChapState state;
    uint16_t nameLength;
    uint16_t PasswordLength;
    char name[PppoeCredentialLength];
    char secret[PppoeCredentialLength];
};

struct IPCP_SERVICE {
    PppState IPCPCurrentState;
    bool wantPrimaryDns;
    bool wantSecondaryDns;
    uint8_t requestIdentifier;
    EFI_IPv4_ADDRESS address;
    EFI_IPv4_ADDRESS primaryDns;
    EFI_IPv4_ADDRESS secondaryDns;
};

// Takes a whole session frame and sends it; the frame is the sink's from then on.
using PppFrameSink = void (*)(void* context, Bytes frame);

// The packet being handled, as the answers need it.
struct PppReceived {
    uint16_t protocol;
    PppCode code;
    uint8_t identifier;
    ByteSpan packet;
    ByteSpan data;
};

class PppLink {
public:
    // Credentials and wanted DNS servers from the configuration; the magic number is the link's own for its life.
    void Initialize(const PPPOE_CONFIG& config, uint32_t magicNumber);
    void SetPeer(const PppoeFrameHeader& sessionHeader) { header = sessionHeader; }
    void SetSink(PppFrameSink sink, void* context);
    // Forgets the credentials.
    void Wipe();

    // One PPP packet of an accepted session frame.
    void Interpret(ByteSpan payload);

    // Sends what the phase calls for: 1 the LCP Configure-Request, 2 the PAP request, 4 the IPCP request.
    EFI_STATUS CheckOutput();

    // Every few seconds while the session runs: resends the requests that got no answer.
    void ResendUnanswered();

    PppPhase phase = PppPhase::None;
    uint16_t currentProtocol = 0;
    PppAuthentication PppAuthChoice = PppAuthentication::None;
    bool authenticated = false;
    bool peerTerminated = false;

    LCP_SERVICE lcp{};
    PAP_SERVICE pap{};
    CHAP_SERVICE chap{};
    IPCP_SERVICE ipcp{};

    // The packets that LCP and IPCP answer in the same way.
    EFI_STATUS SendAck(const PppReceived& received);
    EFI_STATUS SendList(const PppReceived& received, PppCode code, PppOptionList& list);
    EFI_STATUS SendTerminateRequest(uint16_t protocol);
    EFI_STATUS SendTerminateAck(const PppReceived& received);
    EFI_STATUS SendCodeReject(const PppReceived& received);
    EFI_STATUS SendProtocolReject(uint16_t protocol, ByteSpan information);
    EFI_STATUS SendEchoReply(const PppReceived& received);

private:
    uint8_t NextIdentifier() { return ++PppIdentifier; }
    EFI_STATUS Send(uint16_t protocol, PppCode code, uint8_t identifier, ByteSpan data);
    EFI_STATUS SendRaw(uint16_t protocol, ByteSpan information);

    EFI_STATUS SendLcpRequest();
    EFI_STATUS SendIpcpRequest();
    EFI_STATUS SendPapRequest();
    void InterpretLcp(const PppReceived& received);
    void InterpretIpcp(const PppReceived& received);
    void InterpretPap(const PppReceived& received);
    void InterpretChap(const PppReceived& received);
    void Authenticated();

    PppoeFrameHeader header{};
    PppFrameSink sink = nullptr;
    void* sinkContext = nullptr;
    uint8_t PppIdentifier = 0;
};
