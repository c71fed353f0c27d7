#include "update/net/dns_message.h"

#include "common/byte_reader.h"
#include "common/byte_writer.h"

namespace {

constexpr size_t HeaderSize = 12;
constexpr uint16_t RecursionDesired = 0x0100;
constexpr uint16_t ResponseFlag = 0x8000;
constexpr uint16_t RecursionAvailable = 0x0080;
constexpr uint16_t ResponseCodeMask = 0x000F;
constexpr uint16_t TypeA = 1;
constexpr uint16_t ClassInternet = 1;
constexpr uint8_t PointerMark = 0xC0;

// Steps over a name of labels, ending in a zero or in a compression pointer.
void SkipName(ByteReader& reader)
{
    while (reader.Ok()) {
        const auto length = reader.Read<uint8_t>();
        if (length == 0)
            return;
        if ((length & PointerMark) == PointerMark) {
            reader.Skip(1);
            return;
        }
        if (length & PointerMark) {
            reader.Fail();
            return;
        }
        reader.Skip(length);
    }
}

} // namespace

bool BuildDnsQuery(std::string_view hostName, uint16_t id, DnsQuery& query)
{
    ByteWriter writer{query.bytes};
    writer.WriteBig(id);
    writer.WriteBig(RecursionDesired);
    writer.WriteBig(uint16_t{1});
    writer.WriteBig(uint16_t{0});
    writer.WriteBig(uint16_t{0});
    writer.WriteBig(uint16_t{0});
    if (hostName.empty())
        return false;
    while (!hostName.empty()) {
        const size_t dot = hostName.find('.');
        const auto label = hostName.substr(0, dot);
        if (label.empty() || label.size() > DnsLabelLimit)
            return false;
        writer.Write(static_cast<uint8_t>(label.size()));
        writer.WriteBytes(BytesOfRange(label));
        if (dot == std::string_view::npos)
            break;
        hostName.remove_prefix(dot + 1);
        if (hostName.empty())
            return false;
    }
    writer.Write(uint8_t{0});
    writer.WriteBig(TypeA);
    writer.WriteBig(ClassInternet);
    query.length = writer.Position();
    return writer.Ok();
}

std::optional<EFI_IPv4_ADDRESS> DNS_Check_Answer(ByteSpan query, ByteSpan reply)
{
    if (query.size() <= HeaderSize + 4)
        return std::nullopt;
    const ByteSpan question = query.subspan(HeaderSize);

    ByteReader reader{reply};
    const auto id = reader.ReadBig<uint16_t>();
    const auto flags = reader.ReadBig<uint16_t>();
    const auto questions = reader.ReadBig<uint16_t>();
    const auto answers = reader.ReadBig<uint16_t>();
    reader.Skip(4);
    const ByteSpan echoed = reader.ReadBytes(question.size());
    if (!reader.Ok() || id != (query[0] << 8 | query[1]) || questions != 1)
        return std::nullopt;
    // A reply from a server that cannot recurse is refused, as it may only know of its own zone.
    if (!(flags & ResponseFlag) || !(flags & RecursionAvailable) || (flags & ResponseCodeMask) != 0)
        return std::nullopt;
    if (!std::equal(echoed.begin(), echoed.end(), question.begin()))
        return std::nullopt;

    for (uint16_t answer = 0; answer < answers && reader.Ok(); ++answer) {
        SkipName(reader);
        const auto type = reader.ReadBig<uint16_t>();
        const auto dataClass = reader.ReadBig<uint16_t>();
        reader.Skip(4);
        const ByteSpan data = reader.ReadBytes(reader.ReadBig<uint16_t>());
        if (reader.Ok() && type == TypeA && dataClass == ClassInternet && data.size() == 4)
            return EFI_IPv4_ADDRESS{{data[0], data[1], data[2], data[3]}};
    }
    return std::nullopt;
}
