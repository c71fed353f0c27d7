#include "engine/variables/nvar_store.h"

#include "common/byte_reader.h"

namespace {

constexpr uint32_t NvarSignature = 0x5241564E; // "NVAR"
constexpr uint16_t ErasedSize = 0xFFFF;
constexpr uint32_t NoNextRecord = 0xFFFFFF;
constexpr uint8_t UnwrittenFlags = 0xFF;
constexpr size_t HeaderSize = 10;
constexpr size_t GuidSize = sizeof(EFI_GUID);

enum RecordFlag : uint8_t {
    RecordValid = 0x80,
    RecordHasExtension = 0x10,
    RecordDataOnly = 0x08,
    RecordHoldsGuid = 0x04,
    RecordAsciiName = 0x02,
};

constexpr uint8_t ExtensionHasChecksum = 0x01;

struct RecordHeader {
    uint32_t signature;
    uint16_t size;
    uint32_t next; // 24 bits
    uint8_t flags;
};

// Nothing when fewer than the header's bytes lie before the end of the records.
std::optional<RecordHeader> ReadHeader(const NVAR_STORE& store, size_t record)
{
    if (record > store.recordsEnd || store.recordsEnd - record < HeaderSize)
        return std::nullopt;
    ByteReader reader{store.image.subspan(record, HeaderSize)};
    RecordHeader header{};
    header.signature = reader.Read<uint32_t>();
    header.size = reader.Read<uint16_t>();
    header.next = reader.Read<uint16_t>();
    header.next |= uint32_t{reader.Read<uint8_t>()} << 16;
    header.flags = reader.Read<uint8_t>();
    return header;
}

// Where a record's parts lie, from its start. The name and the GUID are absent from an update.
struct RecordLayout {
    size_t nameOffset = 0;
    size_t nameSize = 0; // in bytes, terminator included
    size_t dataOffset = 0;
    size_t dataSize = 0;
    std::optional<EFI_GUID> guid;
};

// Nothing when the name, the GUID or the extension would leave the record or the image.
std::optional<RecordLayout> ReadLayout(const NVAR_STORE& store, size_t record, const RecordHeader& header)
{
    const ByteSpan bytes = store.image.subspan(record, header.size);
    RecordLayout layout{};
    size_t extensionSize = 0;
    if (header.flags & RecordHasExtension) {
        extensionSize = ByteReader{bytes}.Seek(bytes.size() - sizeof(uint16_t)).Read<uint16_t>();
        if (extensionSize < sizeof(uint16_t) || extensionSize > bytes.size() - HeaderSize)
            return std::nullopt;
    }
    const ByteSpan body = bytes.first(bytes.size() - extensionSize);
    size_t position = HeaderSize;
    if (!(header.flags & RecordDataOnly)) {
        ByteReader reader{body};
        reader.Seek(position);
        if (header.flags & RecordHoldsGuid) {
            layout.guid = reader.Read<EFI_GUID>();
        } else {
            const size_t index = reader.Read<uint8_t>();
            if (store.image.size() < GuidSize || store.guidTable < index * GuidSize)
                return std::nullopt;
            layout.guid = ByteReader{store.image}.Seek(store.guidTable - index * GuidSize).Read<EFI_GUID>();
        }
        layout.nameOffset = reader.Position();
        const size_t characterSize = header.flags & RecordAsciiName ? 1 : 2;
        for (bool ended = false; !ended && reader.Ok();)
            ended = (characterSize == 1 ? reader.Read<uint8_t>() : reader.Read<uint16_t>()) == 0 && reader.Ok();
        if (!reader.Ok())
            return std::nullopt;
        layout.nameSize = reader.Position() - layout.nameOffset;
        position = reader.Position();
    }
    if (position > body.size())
        return std::nullopt;
    layout.dataOffset = position;
    layout.dataSize = body.size() - position;
    return layout;
}

bool ChecksumHolds(ByteSpan record, const RecordHeader& header)
{
    const size_t extensionSize = ByteReader{record}.Seek(record.size() - sizeof(uint16_t)).Read<uint16_t>();
    if (!(record[record.size() - extensionSize] & ExtensionHasChecksum))
        return true;
    uint8_t sum = static_cast<uint8_t>(header.size) + static_cast<uint8_t>(header.size >> 8) + header.flags;
    for (const uint8_t byte : record.subspan(HeaderSize))
        sum += byte;
    return sum == 0;
}

bool IsVariableStart(const NVAR_STORE& store, size_t record)
{
    const auto header = ReadHeader(store, record);
    return IsValidNvarRecord(store, record) && (header->flags & RecordValid) && !(header->flags & RecordDataOnly);
}

std::optional<size_t> NextNvarVariable(const NVAR_STORE& store, size_t record)
{
    for (;;) {
        const auto header = ReadHeader(store, record);
        if (!header)
            return std::nullopt;
        record += header->size;
        const auto next = ReadHeader(store, record);
        if (!next || next->size == ErasedSize || next->size <= HeaderSize || next->size > store.recordsEnd - record)
            return std::nullopt;
        if (IsVariableStart(store, record))
            return record;
    }
}

std::optional<size_t> FirstNvarVariable(const NVAR_STORE& store)
{
    if (!IsValidNvarRecord(store, store.firstRecord))
        return std::nullopt;
    if (IsVariableStart(store, store.firstRecord))
        return store.firstRecord;
    return NextNvarVariable(store, store.firstRecord);
}

// The stored name's size when the record is that variable's.
std::optional<size_t> MatchNvarVariable(const NVAR_STORE& store, size_t record, const char16_t* name,
                                        const EFI_GUID& vendor)
{
    const auto header = ReadHeader(store, record);
    const auto layout = ReadLayout(store, record, *header);
    if (!layout || layout->guid != vendor)
        return std::nullopt;
    ByteReader stored{store.image.subspan(record + layout->nameOffset, layout->nameSize)};
    for (const char16_t* wanted = name;; ++wanted) {
        const char16_t character = header->flags & RecordAsciiName ? stored.Read<uint8_t>() : stored.Read<char16_t>();
        if (!stored.Ok() || character != *wanted)
            return std::nullopt;
        if (character == 0)
            return layout->nameSize;
    }
}

} // namespace

bool IsValidNvarRecord(const NVAR_STORE& store, size_t record)
{
    const auto header = ReadHeader(store, record);
    if (!header || header->signature != NvarSignature || header->flags == UnwrittenFlags ||
        header->size == ErasedSize || header->size <= HeaderSize || header->size > store.recordsEnd - record)
        return false;
    if (header->next != NoNextRecord && (header->next < header->size || header->next >= store.recordsEnd - record))
        return false;
    if (!ReadLayout(store, record, *header))
        return false;
    const bool checked = (header->flags & RecordHasExtension) && (header->flags & RecordValid);
    return !checked || ChecksumHolds(store.image.subspan(record, header->size), *header);
}

void OpenNvarStore(NVAR_STORE& store, ByteSpan image, size_t start)
{
    store.image = image;
    store.guidTable = image.size() >= GuidSize ? image.size() - GuidSize : 0;
    store.recordsEnd = image.size();
    store.firstRecord = std::min(start, image.size());
    if (const auto first = FirstNvarVariable(store))
        store.firstRecord = *first;
    else if (!IsValidNvarRecord(store, store.firstRecord))
        store.recordsEnd = store.firstRecord;
}

std::optional<size_t> FindNvarVariable(const char16_t* name, const EFI_GUID& vendor, size_t* nameSize,
                                       const NVAR_STORE& store)
{
    for (auto record = FirstNvarVariable(store); record; record = NextNvarVariable(store, *record)) {
        if (const auto size = MatchNvarVariable(store, *record, name, vendor)) {
            if (nameSize)
                *nameSize = *size;
            return record;
        }
    }
    return std::nullopt;
}

ByteSpan GetNvarRecordData(const NVAR_STORE& store, size_t record)
{
    for (;;) {
        const auto header = ReadHeader(store, record);
        if (header->next == NoNextRecord || !IsValidNvarRecord(store, record + header->next))
            break;
        record += header->next;
    }
    const auto layout = ReadLayout(store, record, *ReadHeader(store, record));
    return store.image.subspan(record + layout->dataOffset, layout->dataSize);
}

EFI_STATUS GetNvarVariable(const char16_t* name, const EFI_GUID* vendor, uint32_t*, size_t* size, void* buffer,
                           const NVAR_STORE& store)
{
    if (!name || !vendor || !size || (!buffer && *size != 0))
        return EFI_INVALID_PARAMETER;
    const auto record = FindNvarVariable(name, *vendor, nullptr, store);
    if (!record)
        return EFI_NOT_FOUND;
    const ByteSpan data = GetNvarRecordData(store, *record);
    const bool fits = *size >= data.size();
    *size = data.size();
    if (!fits)
        return EFI_BUFFER_TOO_SMALL;
    CopyBytes({static_cast<uint8_t*>(buffer), data.size()}, data);
    return EFI_SUCCESS;
}
