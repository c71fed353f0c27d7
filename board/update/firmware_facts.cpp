#include "board/update/firmware_facts.h"

#include "common/byte_reader.h"

#include <cstring>
#include <string_view>

namespace board {
namespace {

constexpr EFI_GUID FactsFile = "5E2A7C41-8B0D-4F63-9A1E-3D7F6B2C9084"_guid;
constexpr uint32_t VolumeSignature = 0x4856465F; // "_FVH"
constexpr size_t VolumeHeaderBytes = 72;
constexpr size_t FileHeaderBytes = 24;
constexpr size_t SectionHeaderBytes = 4;

// Copies a field into its array, terminated; false when it does not fit or is empty.
template <size_t N>
bool Take(std::string_view& rest, char (&field)[N], bool last = false)
{
    const size_t end = last ? rest.size() : rest.find('|');
    if (end == std::string_view::npos || end == 0 || end >= N)
        return false;
    std::memcpy(field, rest.data(), end);
    field[end] = 0;
    rest.remove_prefix(last ? end : end + 1);
    return true;
}

} // namespace

std::optional<FirmwareFacts> ParseFirmwareFacts(ByteSpan text)
{
    std::string_view rest{reinterpret_cast<const char*>(text.data()), text.size()};
    while (!rest.empty() && (rest.back() == '\n' || rest.back() == '\0'))
        rest.remove_suffix(1);
    FirmwareFacts facts{};
    if (!Take(rest, facts.model) || !Take(rest, facts.version1) || !Take(rest, facts.version2) ||
        !Take(rest, facts.date) || !Take(rest, facts.versionLine, true))
        return std::nullopt;
    return facts;
}

bool IsSoundVolume(ByteSpan volume)
{
    ByteReader reader{volume};
    const auto length = reader.Seek(32).Read<uint64_t>();
    const auto signature = reader.Read<uint32_t>();
    const auto headerLength = reader.Seek(48).Read<uint16_t>();
    if (!reader.Ok() || signature != VolumeSignature || length != volume.size() || headerLength < VolumeHeaderBytes ||
        headerLength > length)
        return false;
    uint16_t sum = 0;
    for (size_t i = 0; i + 1 < headerLength; i += 2)
        sum = static_cast<uint16_t>(sum + (volume[i] | volume[i + 1] << 8));
    return sum == 0;
}

ByteSpan FindVolumeFileSection(ByteSpan volume, const EFI_GUID& file)
{
    if (!IsSoundVolume(volume))
        return {};
    ByteReader header{volume};
    size_t offset = header.Seek(48).Read<uint16_t>();
    while (offset + FileHeaderBytes <= volume.size()) {
        const ByteSpan rest = volume.subspan(offset);
        const size_t size = rest[20] | rest[21] << 8 | rest[22] << 16;
        if (rest[23] == 0xFF || size < FileHeaderBytes + SectionHeaderBytes || size > rest.size())
            return {};
        EFI_GUID name;
        std::memcpy(&name, rest.data(), sizeof(name));
        if (name == file) {
            const ByteSpan section = rest.subspan(FileHeaderBytes, size - FileHeaderBytes);
            const size_t sectionSize = section[0] | section[1] << 8 | section[2] << 16;
            if (sectionSize < SectionHeaderBytes || sectionSize > section.size())
                return {};
            return section.subspan(SectionHeaderBytes, sectionSize - SectionHeaderBytes);
        }
        offset += (size + 7) & ~size_t{7};
    }
    return {};
}

std::optional<FirmwareFacts> FactsOfVolume(ByteSpan volume)
{
    const ByteSpan text = FindVolumeFileSection(volume, FactsFile);
    return text.empty() ? std::nullopt : ParseFirmwareFacts(text);
}

} // namespace board
