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

std::optional<PppoeFrame> ParsePppoeFrame(ByteSpan bytes)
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

std::optional<DiscoveryTags> ParseDiscoveryTags(ByteSpan payload, ByteSpan wantedServiceName)
{
    DiscoveryTags tags{};
    ByteReader reader{payload};
    while (!reader.AtEnd()) {
        const auto type = static_cast<PppoeTag>(reader.ReadBig<uint16_t>());
        const ByteSpan value = reader.ReadBytes(reader.ReadBig<uint16_t>());
        if (!reader.Ok())
            return std::nullopt;
        switch (type) {
        case PppoeTag::EndOfList:
            if (!value.empty())
                return std::nullopt;
            return tags;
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
    return tags;
}

Bytes BuildDiscoveryFrame(const PppoeFrameHeader& header, std::span<const PppoeTagValue> tags)
{
    size_t payloadLength = 0;
    for (const auto& tag : tags)
        payloadLength += 4 + tag.value.size();
    Bytes frame;
    if (payloadLength > DiscoveryPayloadLimit || !frame.Resize(PppoeFrameHeaderSize + payloadLength))
        return {};
    ByteWriter writer{{frame.data(), frame.size()}};
    WriteHeader(writer, header, payloadLength);
    for (const auto& tag : tags) {
        writer.WriteBig(static_cast<uint16_t>(tag.type));
        writer.WriteBig(static_cast<uint16_t>(tag.value.size()));
        writer.WriteBytes(tag.value);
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
