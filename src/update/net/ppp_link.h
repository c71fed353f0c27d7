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

// What the own Configure-Request asks for.
struct LCP_OPTION_SET {
    uint32_t magicNumber; // requested, compared and echoed in this order of bytes
    bool requestMru;
    bool requestMagic;
};

struct LCP_SERVICE {
    PppState LCPCurrentState;
    uint16_t mru;
    uint16_t peerMru;
    LCP_OPTION_SET own;
    uint8_t requestIdentifier; // of the last Configure-Request sent
    bool requestOutstanding;   // no Ack, Nak or Reject of it has come yet
    PppOptionList nak;
    PppOptionList reject;
};

enum class PapState : uint8_t { Idle, RequestSent, Acknowledged, Refused };

struct PAP_SERVICE {
    PapState state;
    uint8_t peerIdLength;
    uint8_t passwordLength;
    // The identifiers of the first and the last request sent for this authentication; the answer may be to any.
    uint8_t firstIdentifier;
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
    bool requestOutstanding;
    EFI_IPv4_ADDRESS address;
    EFI_IPv4_ADDRESS primaryDns;
    EFI_IPv4_ADDRESS secondaryDns;
};

class PPP_LINK;
struct PppReceived;

// One row of a protocol's state table: the handler of the packets that come in that state, or none.
struct PPP_STATE_ENTRY {
    PppState state;
    void (PPP_LINK::*handler)(const PppReceived& received);
};

// Takes a whole session frame and sends it; the frame is the sink's from then on.
using PppFrameSink = void (*)(void* context, Bytes frame);

// The packet being handled, as the answers need it.
struct PppReceived {
    uint16_t protocol;
    PppCode code;
    uint8_t ReceiveIdentifier;
    ByteSpan packet;
    ByteSpan data;
};

class PPP_LINK {
public:
    // Credentials and wanted DNS servers from the configuration; the magic number is the link's own for its life.
    void PPP_Environment_Init(const PPPOE_CONFIG& config, uint32_t magicNumber);
    void SetPeer(const PppoeFrameHeader& sessionHeader) { header = sessionHeader; }
    void SetSink(PppFrameSink sink, void* context);
    // Forgets the credentials.
    void Wipe();

    // One PPP packet of an accepted session frame.
    void PPP_Interpret(ByteSpan payload);

    // Sends what the phase calls for: 1 the LCP Configure-Request, 2 the PAP request, 4 the IPCP request.
    EFI_STATUS PPP_Check_Output();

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
    EFI_STATUS LCP_Send_Ack(const PppReceived& received);
    // The Nak and Reject lists of LCP_SERVICE, which IPCP builds in too; each list is emptied once sent.
    EFI_STATUS LCP_Send_Nak(const PppReceived& received);
    EFI_STATUS LCP_Send_Reject(const PppReceived& received);
    EFI_STATUS LCP_Send_Terminate_Req(uint16_t protocol);
    EFI_STATUS LCP_Send_Terminate_Ack(const PppReceived& received);
    EFI_STATUS LCP_Send_Code_Reject(const PppReceived& received);
    EFI_STATUS LCP_Send_Protocol_Reject(uint16_t protocol, ByteSpan information);
    EFI_STATUS LCP_Send_Echo_Reply(const PppReceived& received);

private:
    uint8_t NextIdentifier() { return ++PppIdentifier; }
    EFI_STATUS Send(uint16_t protocol, PppCode code, uint8_t identifier, ByteSpan data);
    EFI_STATUS SendRaw(uint16_t protocol, ByteSpan information);
    // A zero-filled session frame to the peer with room for a PPP packet of that size after the protocol field.
    Bytes PPP_Build_Frame(size_t size, uint16_t protocol) const;

    EFI_STATUS LCP_Send_Config_Req();
    // Configure-Request sends the own request, Terminate-Request ends the link; other codes send nothing.
    EFI_STATUS LCP_Output(PppCode action);
    EFI_STATUS NCP_IP_Send_Config_Req();
    EFI_STATUS PAP_Send_Authentication();
    template <size_t Rows>
    void RunStateTable(const PPP_STATE_ENTRY (&table)[Rows], PppState state, const PppReceived& received)
    {
        for (const PPP_STATE_ENTRY& row : table) {
            if (row.state == state) {
                if (row.handler)
                    (this->*row.handler)(received);
                return;
            }
        }
    }

    void PPP_LCP_Interpret(const PppReceived& received);
    bool LCP_Answers_Request(const PppReceived& received);
    bool LCP_Renegotiate(const PppReceived& received);
    void LCP_Common(const PppReceived& received);
    void LCP_Closing_State(const PppReceived& received);
    void LCP_Stopping_State(const PppReceived& received);
    void LCP_Req_Sent_State(const PppReceived& received);
    void LCP_Ack_Rcvd_State(const PppReceived& received);
    void LCP_Ack_Sent_State(const PppReceived& received);
    void LCP_Opened_State(const PppReceived& received);
    static const PPP_STATE_ENTRY LcpStateTable[9];
    void PPP_NCP_IP_Interpret(const PppReceived& received);
    bool NCP_IP_Answers_Request(const PppReceived& received);
    bool NCP_IP_Renegotiate(const PppReceived& received);
    void NCP_IP_Stop_Both();
    void NCP_IP_Stopping_State(const PppReceived& received);
    void NCP_IP_Req_Sent_State(const PppReceived& received);
    void NCP_IP_Ack_Rcvd_State(const PppReceived& received);
    void NCP_IP_Ack_Sent_State(const PppReceived& received);
    void NCP_IP_Opened_State(const PppReceived& received);
    static const PPP_STATE_ENTRY IpcpStateTable[5];
    void PPP_PAP_Interpret(const PppReceived& received);
    void PPP_CHAP_Interpret(const PppReceived& received);
    EFI_STATUS CHAP_Send_Response(const PppReceived& received);
    void Authenticated();

    PppoeFrameHeader header{};
    PppFrameSink sink = nullptr;
    void* sinkContext = nullptr;
    uint8_t PppIdentifier = 0;
};
