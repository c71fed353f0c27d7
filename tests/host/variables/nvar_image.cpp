#include "tests/host/variables/nvar_image.h"

#include "tests/firmware/firmware.h"

#include <algorithm>
#include <cstring>

namespace {

void Put16(std::vector<uint8_t>& bytes, size_t at, uint32_t value)
{
    bytes[at] = static_cast<uint8_t>(value);
    bytes[at + 1] = static_cast<uint8_t>(value >> 8);
}

} // namespace

uint8_t NvarImageWriter::GuidIndex(const EFI_GUID& guid)
{
    const auto found = std::find(guids.begin(), guids.end(), guid);
    if (found != guids.end())
        return static_cast<uint8_t>(found - guids.begin());
    guids.push_back(guid);
    return static_cast<uint8_t>(guids.size() - 1);
}

std::vector<uint8_t> NvarImageWriter::Encode(const NvarRecord& record, bool dataOnly)
{
    std::vector<uint8_t> bytes{'N', 'V', 'A', 'R', 0, 0, 0xFF, 0xFF, 0xFF, 0};
    uint8_t flags = record.deleted ? 0 : 0x80;
    if (dataOnly) {
        flags |= 0x08;
    } else {
        if (record.guidInRecord) {
            flags |= 0x04;
            const auto* guid = reinterpret_cast<const uint8_t*>(&record.vendor);
            bytes.insert(bytes.end(), guid, guid + sizeof(EFI_GUID));
        } else {
            bytes.push_back(GuidIndex(record.vendor));
        }
        for (const char16_t character : record.name + u'\0') {
            bytes.push_back(static_cast<uint8_t>(character));
            if (!record.asciiName)
                bytes.push_back(static_cast<uint8_t>(character >> 8));
        }
        if (record.asciiName)
            flags |= 0x02;
    }
    bytes.insert(bytes.end(), record.data.begin(), record.data.end());
    if (record.checksum) {
        flags |= 0x10;
        bytes.insert(bytes.end(), {0x01, 0, 4, 0}); // extension flags, checksum, size
    }
    bytes[9] = flags;
    Put16(bytes, 4, static_cast<uint32_t>(bytes.size()));
    if (record.checksum) {
        uint8_t sum = static_cast<uint8_t>(bytes[4] + bytes[5] + bytes[9]);
        for (size_t i = 10; i < bytes.size(); ++i)
            sum = static_cast<uint8_t>(sum + bytes[i]);
        bytes[bytes.size() - 3] = static_cast<uint8_t>(-sum + (record.wrongChecksum ? 1 : 0));
    }
    return bytes;
}

NvarImageWriter& NvarImageWriter::Add(const NvarRecord& record)
{
    std::vector<std::vector<uint8_t>> chain{Encode(record, false)};
    for (const auto& update : record.updates)
        chain.push_back(Encode(update, true));
    // Each record points at the next, which follows it directly; the checksum does not cover the link.
    for (size_t i = 0; i + 1 < chain.size(); ++i) {
        const size_t next = chain[i].size();
        Put16(chain[i], 6, static_cast<uint32_t>(next));
        chain[i][8] = static_cast<uint8_t>(next >> 16);
    }
    for (const auto& bytes : chain)
        records.insert(records.end(), bytes.begin(), bytes.end());
    return *this;
}

NvarImageWriter& NvarImageWriter::AddBytes(const std::vector<uint8_t>& bytes)
{
    records.insert(records.end(), bytes.begin(), bytes.end());
    return *this;
}

std::vector<uint8_t> NvarImageWriter::Image() const
{
    if (records.size() + guids.size() * sizeof(EFI_GUID) > size)
        sim::Fatal("the records do not fit the image");
    std::vector<uint8_t> image(size, 0xFF);
    std::copy(records.begin(), records.end(), image.begin());
    for (size_t i = 0; i < guids.size(); ++i)
        std::memcpy(&image[size - sizeof(EFI_GUID) * (i + 1)], &guids[i], sizeof(EFI_GUID));
    return image;
}
