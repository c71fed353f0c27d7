// PPPoE frames on the Ethernet: their header, the discovery tags, and the frames that the client builds. Parsing is
// pure, so that it can be fuzzed.
#pragma once

#include "common/bytes.h"
#include "common/vector.h"

#include <array>
#include <optional>
#include <span>

constexpr uint16_t EtherTypeDiscovery = 0x8863;
constexpr uint16_t EtherTypeSession = 0x8864;
constexpr uint8_t PppoeVersionType = 0x11;
constexpr size_t EthernetHeaderSize = 14;
constexpr size_t PppoeFrameHeaderSize = 20;
constexpr size_t DiscoveryPayloadLimit = 1484;
// An MRU of 1492 and the PPP protocol field.
constexpr size_t SessionPayloadLimit = 1494;

enum class PppoeCode : uint8_t { Session = 0x00, Pado = 0x07, Padi = 0x09, Padr = 0x19, Pads = 0x65, Padt = 0xA7 };

enum class PppoeTag : uint16_t {
    EndOfList = 0x0000,
    ServiceName = 0x0101,
    AcName = 0x0102,
    HostUniq = 0x0103,
    AcCookie = 0x0104,
    ServiceNameError = 0x0201,
    AcSystemError = 0x0202,
    GenericError = 0x0203,
};

using MacAddress = std::array<uint8_t, 6>;
constexpr MacAddress BroadcastMac{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

struct PppoeFrame {
    MacAddress destination;
    MacAddress source;
    uint16_t etherType;
    PppoeCode code;
    uint16_t sessionId;
    ByteSpan payload;
};

// The header must be whole, of version and type 1, and its LENGTH must lie within the frame.
std::optional<PppoeFrame> PPPOE_Check_Header(ByteSpan frame);

// A walk over the tags of a discovery payload.
struct PppoeTagCursor {
    ByteSpan payload;
    size_t next; // where the tag after the current one starts
    PppoeTag type;
    ByteSpan value;
};

enum class PppoeTagWalk { Tag, End, Malformed };

// The first tag of a payload, and the tag after the cursor's. End at the payload's end or at an End-Of-List tag of
// length 0; Malformed for a tag that runs past the payload or an End-Of-List tag with a value.
PppoeTagWalk PPPOE_First_Tag(ByteSpan payload, PppoeTagCursor& cursor);
PppoeTagWalk PPPOE_Next_Tag(PppoeTagCursor& cursor);

// What the tags of a PADO or a PADS say. The spans point into the frame.
struct DiscoveryTags {
    bool serviceNameFound;    // any Service-Name
    bool serviceNameMatched;  // one equal to the wanted name
    ByteSpan lastServiceName; // the last one
    bool acNameFound;
    ByteSpan acName; // the last one
    bool cookieFound;
    ByteSpan cookie; // the last one
    std::optional<uint32_t> hostUniq;
    bool hostUniqMalformed;
    bool errorFound;
};

// Nothing unless the tags fill the payload exactly, or end with an End-Of-List tag.
std::optional<DiscoveryTags> ParseDiscoveryTags(ByteSpan payload, ByteSpan wantedServiceName);

struct PppoeTagValue {
    PppoeTag type;
    ByteSpan value;
};

struct PppoeFrameHeader {
    MacAddress destination;
    MacAddress source;
    uint16_t etherType;
    PppoeCode code;
    uint16_t sessionId;
};

// Appends a tag to a discovery frame and grows its LENGTH; false, with nothing appended, when the payload would pass
// 1484 bytes or memory runs out.
bool PPPOE_Add_Tag(Bytes& frame, PppoeTag type, ByteSpan value);

// A whole frame with the given tags, or empty when they do not fit a discovery payload or memory runs out.
Bytes BuildDiscoveryFrame(const PppoeFrameHeader& header, std::span<const PppoeTagValue> tags);

// A zero-filled frame with room for a payload of that size, whose header is filled in.
Bytes BuildSessionFrame(const PppoeFrameHeader& header, size_t payloadSize);
