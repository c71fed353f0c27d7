#include "update/net/pppoe_frame.h"

#include "common/byte_reader.h"
#include "common/byte_writer.h"

#include <algorithm>

namespace {

MacAddress ReadMac(ByteReader& reader)
{
    MacAddress mac{};
    CopyBytes(mac, reader.ReadBytes(mac.size()));
    return mac;
}

bool WriteHeader(ByteWriter& writer, const PppoeFrameHeader& header, size_t payloadLength)
{
    writer.WriteBytes(header.destination);
    writer.WriteBytes(header.source);
    writer.WriteBig(header.etherType);
    writer.Write(PppoeVersionType);
    writer.Write(header.code);
    writer.WriteBig(header.sessionId);
    writer.WriteBig(static_cast<uint16_t>(payloadLength));
    return writer.Ok();
}

bool SameBytes(ByteSpan a, ByteSpan b)
{
    return std::ranges::equal(a, b);
}

} // namespace

std::optional<PppoeFrame> PPPOE_Check_Header(ByteSpan bytes)
{
    ByteReader reader{bytes};
    PppoeFrame frame{};
    frame.destination = ReadMac(reader);
    frame.source = ReadMac(reader);
    frame.etherType = reader.ReadBig<uint16_t>();
    const auto versionType = reader.Read<uint8_t>();
    frame.code = static_cast<PppoeCode>(reader.Read<uint8_t>());
    frame.sessionId = reader.ReadBig<uint16_t>();
    frame.payload = reader.ReadBytes(reader.ReadBig<uint16_t>());
    if (!reader.Ok() || versionType != PppoeVersionType)
        return std::nullopt;
    return frame;
}

PppoeTagWalk PPPOE_First_Tag(ByteSpan payload, PppoeTagCursor& cursor)
{
    cursor = {payload, 0, PppoeTag::EndOfList, {}};
    return PPPOE_Next_Tag(cursor);
}

PppoeTagWalk PPPOE_Next_Tag(PppoeTagCursor& cursor)
{
    ByteReader reader{cursor.payload.subspan(std::min(cursor.next, cursor.payload.size()))};
    if (reader.AtEnd())
        return PppoeTagWalk::End;
    cursor.type = static_cast<PppoeTag>(reader.ReadBig<uint16_t>());
    cursor.value = reader.ReadBytes(reader.ReadBig<uint16_t>());
    if (!reader.Ok())
        return PppoeTagWalk::Malformed;
    cursor.next += 4 + cursor.value.size();
    if (cursor.type == PppoeTag::EndOfList)
        return cursor.value.empty() ? PppoeTagWalk::End : PppoeTagWalk::Malformed;
    return PppoeTagWalk::Tag;
}

std::optional<DiscoveryTags> ParseDiscoveryTags(ByteSpan payload, ByteSpan wantedServiceName)
{
    DiscoveryTags tags{};
    PppoeTagCursor cursor;
    PppoeTagWalk walk = PPPOE_First_Tag(payload, cursor);
    for (; walk == PppoeTagWalk::Tag; walk = PPPOE_Next_Tag(cursor)) {
        const ByteSpan value = cursor.value;
        switch (cursor.type) {
        case PppoeTag::EndOfList:
            break;
        case PppoeTag::ServiceName:
            tags.serviceNameFound = true;
            tags.serviceNameMatched = tags.serviceNameMatched || SameBytes(value, wantedServiceName);
            tags.lastServiceName = value;
            break;
        case PppoeTag::AcName:
            tags.acNameFound = true;
            tags.acName = value;
            break;
        case PppoeTag::AcCookie:
            tags.cookieFound = true;
            tags.cookie = value;
            break;
        case PppoeTag::HostUniq:
            if (value.size() != sizeof(uint32_t))
                tags.hostUniqMalformed = true;
            else
                tags.hostUniq = ByteReader{value}.Read<uint32_t>();
            break;
        case PppoeTag::ServiceNameError:
        case PppoeTag::AcSystemError:
        case PppoeTag::GenericError:
            tags.errorFound = true;
            break;
        }
    }
    return walk == PppoeTagWalk::End ? std::optional{tags} : std::nullopt;
}

bool PPPOE_Add_Tag(Bytes& frame, PppoeTag type, ByteSpan value)
{
    if (frame.size() < PppoeFrameHeaderSize)
        return false;
    const size_t payloadLength = frame.size() - PppoeFrameHeaderSize + 4 + value.size();
    const size_t start = frame.size();
    if (payloadLength > DiscoveryPayloadLimit || !frame.Resize(PppoeFrameHeaderSize + payloadLength))
        return false;
    ByteWriter writer{{frame.data() + start, 4 + value.size()}};
    writer.WriteBig(static_cast<uint16_t>(type));
    writer.WriteBig(static_cast<uint16_t>(value.size()));
    writer.WriteBytes(value);
    ByteWriter{{frame.data() + PppoeFrameHeaderSize - 2, 2}}.WriteBig(static_cast<uint16_t>(payloadLength));
    return true;
}

Bytes BuildDiscoveryFrame(const PppoeFrameHeader& header, std::span<const PppoeTagValue> tags)
{
    Bytes frame;
    if (!frame.Resize(PppoeFrameHeaderSize))
        return {};
    ByteWriter writer{{frame.data(), frame.size()}};
    WriteHeader(writer, header, 0);
    for (const auto& tag : tags) {
        if (!PPPOE_Add_Tag(frame, tag.type, tag.value))
            return {};
    }
    return frame;
}

Bytes BuildSessionFrame(const PppoeFrameHeader& header, size_t payloadSize)
{
    Bytes frame;
    if (payloadSize > SessionPayloadLimit || !frame.Resize(PppoeFrameHeaderSize + payloadSize))
        return {};
    ByteWriter writer{{frame.data(), frame.size()}};
    WriteHeader(writer, header, payloadSize);
    return frame;
}
