// PPP packets inside session frames, and the options of the configuration packets. Pure, so that they can be fuzzed.
#pragma once

#include "common/byte_reader.h"

#include <optional>

enum class PppProtocol : uint16_t { Ip = 0x0021, Ipcp = 0x8021, Lcp = 0xC021, Pap = 0xC023, Chap = 0xC223 };

enum class PppCode : uint8_t {
    ConfigureRequest = 1,
    ConfigureAck = 2,
    ConfigureNak = 3,
    ConfigureReject = 4,
    TerminateRequest = 5,
    TerminateAck = 6,
    CodeReject = 7,
    ProtocolReject = 8,
    EchoRequest = 9,
    EchoReply = 10,
    DiscardRequest = 11,
};

struct PppPacket {
    uint16_t protocol;
    ByteSpan information; // everything after the protocol field
    // The control packet in it; for IP and for unknown protocols these stay empty.
    uint8_t code;
    uint8_t identifier;
    ByteSpan packet; // code, identifier, length and data, as long as the length says
    ByteSpan data;
};

// A first byte of 0x21 alone stands for IP. The known control protocols need a length of 4 or more that lies within
// the payload.
std::optional<PppPacket> ParsePppPacket(ByteSpan payload);

struct PppOption {
    uint8_t type;
    ByteSpan value;
    ByteSpan whole;
};

// Calls the visitor for each option; false when one is shorter than 2 bytes or runs past the end, or when the visitor
// refuses one.
template <typename Visitor>
bool ForEachPppOption(ByteSpan options, Visitor visitor)
{
    ByteReader reader{options};
    while (!reader.AtEnd()) {
        const size_t start = reader.Position();
        const auto type = reader.Read<uint8_t>();
        const auto length = reader.Read<uint8_t>();
        if (!reader.Ok() || length < 2)
            return false;
        const ByteSpan value = reader.ReadBytes(length - 2u);
        if (!reader.Ok() || !visitor(PppOption{type, value, options.subspan(start, length)}))
            return false;
    }
    return true;
}
