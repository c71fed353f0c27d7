#include "update/volume/section_search.h"

#include "common/byte_reader.h"
#include "common/pool.h"
#include "common/services.h"
#include "uefi/decompress.h"
#include "uefi/firmware_volume.h"

extern "C" {
#include <LzmaDec.h>
}

#include <cstring>

namespace {

constexpr uint64_t VolumeStep = 4096;
constexpr size_t SignatureOffset = 40;
constexpr uint32_t VolumeSignature = 0x4856465F; // "_FVH"
constexpr size_t VolumeHeaderMinimum = 56;       // the fixed part, before the block map
constexpr size_t FileHeaderBytes = 24;
constexpr size_t LargeFileHeaderBytes = 32;
constexpr uint8_t LargeFileAttribute = 0x01;
constexpr uint8_t ErasedState = 0xFF;
constexpr uint32_t ExtendedSectionSize = 0xFFFFFF;
constexpr size_t SectionHeaderBytes = 4;
constexpr size_t ExtendedSectionHeaderBytes = 8;
// After the size field: the uncompressed length and the compression type.
constexpr size_t CompressionFieldsBytes = 5;
constexpr uint8_t NotCompressed = 0;
constexpr uint8_t StandardCompression = 1;
constexpr size_t LzmaHeaderBytes = LZMA_PROPS_SIZE + 8;
constexpr size_t LzmaMinimumBytes = 14;
constexpr size_t LzmaScratchBytes = 64 * 1024;
// Larger than any flash part: what claims more is not a firmware image.
constexpr uint32_t LargestExtraction = 64 * 1024 * 1024;
// Volumes in files in sections in compressed sections: a real image nests a few levels, a crafted one forever.
constexpr int DeepestNesting = 12;

// The encodings whose extraction protocols the search may call.
constexpr EFI_GUID ExtractionProtocols[] = {LzmaCustomDecompressGuid};

EFI_STATUS SearchVolumes(ByteSpan buffer, const EFI_GUID& file, ByteSpan& found, int depth);
EFI_STATUS SearchSections(ByteSpan run, uint8_t type, const void** section, uint32_t* sectionSize, int depth);
EFI_STATUS OpenCompressed(ByteSpan section, uint8_t type, const void** found, uint32_t* foundSize, int depth);

constexpr uint64_t AlignUp(uint64_t value, uint64_t alignment)
{
    return (value + alignment - 1) & ~(alignment - 1);
}

uint32_t Read24(ByteSpan bytes)
{
    return bytes.size() < 3 ? 0 : uint32_t{bytes[0]} | uint32_t{bytes[1]} << 8 | uint32_t{bytes[2]} << 16;
}

// A section's whole size and its header's length, or nothing when they do not fit the bytes left.
struct SectionShape {
    uint32_t size = 0;
    size_t header = 0;
};

bool ShapeOfSection(ByteSpan rest, SectionShape& shape)
{
    if (rest.size() < SectionHeaderBytes)
        return false;
    shape.size = Read24(rest);
    shape.header = SectionHeaderBytes;
    if (shape.size == ExtendedSectionSize) {
        ByteReader reader{rest};
        shape.size = reader.Skip(4).Read<uint32_t>();
        shape.header = ExtendedSectionHeaderBytes;
        if (!reader.Ok())
            return false;
    }
    return shape.size >= shape.header && shape.size <= rest.size();
}

bool IsAllowedExtraction(const EFI_GUID& guid)
{
    for (const EFI_GUID& allowed : ExtractionProtocols)
        if (allowed == guid)
            return true;
    return false;
}

// False when the section cannot be opened here; what it holds then stays unsearched.
bool ExtractGuided(ByteSpan section, size_t header, uint8_t type, const void** found, uint32_t* foundSize, int depth,
                   EFI_STATUS& status)
{
    ByteReader reader{section};
    const auto guid = reader.Skip(header).Read<EFI_GUID>();
    const auto dataOffset = reader.Read<uint16_t>();
    reader.Skip(sizeof(uint16_t)); // the attributes
    // The extractor reads the whole header and takes the data from the offset in it: both must lie in the section.
    if (!reader.Ok() || dataOffset < reader.Position() || dataOffset > section.size() || !IsAllowedExtraction(guid))
        return false;
    auto* extraction = LocateProtocol<EFI_GUIDED_SECTION_EXTRACTION_PROTOCOL>(guid);
    if (!extraction || !extraction->ExtractSection)
        return false;
    void* output = nullptr;
    size_t outputSize = 0;
    uint32_t authentication = 0;
    if (EFI_ERROR(extraction->ExtractSection(extraction, section.data(), &output, &outputSize, &authentication)) ||
        !output)
        return false;
    // The extracted bytes stay: what is found points into them.
    status = SearchSections({static_cast<const uint8_t*>(output), outputSize}, type, found, foundSize, depth + 1);
    return true;
}

EFI_STATUS SearchSections(ByteSpan run, uint8_t type, const void** section, uint32_t* sectionSize, int depth)
{
    if (depth > DeepestNesting)
        return EFI_NOT_FOUND;
    size_t consumed = 0;
    while (run.size() - consumed >= SectionHeaderBytes) {
        const ByteSpan rest = run.subspan(consumed);
        if (ByteReader{rest}.Peek<uint32_t>() == 0xFFFFFFFF)
            break;
        SectionShape shape;
        if (!ShapeOfSection(rest, shape))
            return EFI_NOT_FOUND;
        const ByteSpan whole = rest.first(shape.size);
        const uint8_t sectionType = rest[3];
        if (sectionType == type) {
            *section = whole.data();
            *sectionSize = shape.size;
            return EFI_SUCCESS;
        }
        if (sectionType == EFI_SECTION_GUID_DEFINED) {
            // An encoding that cannot be opened here is passed over; one that opened holds the answer.
            EFI_STATUS status = EFI_NOT_FOUND;
            if (ExtractGuided(whole, shape.header, type, section, sectionSize, depth, status))
                return status;
        } else if (sectionType == EFI_SECTION_COMPRESSION) {
            if (!EFI_ERROR(OpenCompressed(whole, type, section, sectionSize, depth)))
                return EFI_SUCCESS;
        }
        consumed += static_cast<size_t>(AlignUp(shape.size, 4));
        if (consumed >= run.size())
            break;
    }
    return EFI_NOT_FOUND;
}

// The probability tables of the decoder come out of one fixed scratch area.
struct ScratchArena {
    ISzAlloc allocator;
    uint8_t* base;
    size_t used;
};

void* ArenaAlloc(void* self, size_t size)
{
    auto* arena = static_cast<ScratchArena*>(self);
    const size_t start = static_cast<size_t>(AlignUp(arena->used, 16));
    if (size > LzmaScratchBytes || start > LzmaScratchBytes - size)
        return nullptr;
    arena->used = start + size;
    return arena->base + start;
}

void ArenaFree(void*, void*) {}

EFI_STATUS DecodeLzma(ByteSpan data, uint8_t*& output, uint32_t& outputSize)
{
    if (data.size() < LzmaMinimumBytes)
        return EFI_INVALID_PARAMETER;
    ByteReader reader{data};
    outputSize = static_cast<uint32_t>(reader.Skip(LZMA_PROPS_SIZE).Read<uint64_t>());
    if (outputSize > LargestExtraction)
        return EFI_OUT_OF_RESOURCES;
    output = static_cast<uint8_t*>(AllocZeroedPool(outputSize ? outputSize : 1));
    Owned<uint8_t> scratch{static_cast<uint8_t*>(AllocPoolBuffer(LzmaScratchBytes))};
    if (!output || !scratch) {
        FreePoolAndNull(output);
        return EFI_OUT_OF_RESOURCES;
    }
    ScratchArena arena{{ArenaAlloc, ArenaFree}, scratch.get(), 0};
    SizeT produced = outputSize;
    SizeT taken = data.size() - LzmaHeaderBytes;
    ELzmaStatus state = LZMA_STATUS_NOT_SPECIFIED;
    const SRes result = LzmaDecode(output, &produced, data.data() + LzmaHeaderBytes, &taken, data.data(),
                                   LZMA_PROPS_SIZE, LZMA_FINISH_END, &state, &arena.allocator);
    if (result != SZ_OK || produced != outputSize) {
        FreePoolAndNull(output);
        return EFI_VOLUME_CORRUPTED;
    }
    return EFI_SUCCESS;
}

EFI_STATUS DecodeStandard(EFI_DECOMPRESS_PROTOCOL& decompress, ByteSpan data, uint8_t*& output, uint32_t& outputSize)
{
    uint32_t scratchSize = 0;
    const auto length = static_cast<uint32_t>(data.size());
    EFI_STATUS status = decompress.GetInfo(&decompress, data.data(), length, &outputSize, &scratchSize);
    if (EFI_ERROR(status))
        return status;
    if (outputSize > LargestExtraction || scratchSize > LargestExtraction)
        return EFI_OUT_OF_RESOURCES;
    output = static_cast<uint8_t*>(AllocZeroedPool(outputSize ? outputSize : 1));
    Owned<uint8_t> scratch{static_cast<uint8_t*>(AllocZeroedPool(scratchSize ? scratchSize : 1))};
    if (!output || !scratch) {
        FreePoolAndNull(output);
        return EFI_OUT_OF_RESOURCES;
    }
    status = decompress.Decompress(&decompress, data.data(), length, output, outputSize, scratch.get(), scratchSize);
    if (EFI_ERROR(status))
        FreePoolAndNull(output);
    return status;
}

EFI_STATUS OpenCompressed(ByteSpan section, uint8_t type, const void** found, uint32_t* foundSize, int depth)
{
    if (depth > DeepestNesting)
        return EFI_NOT_FOUND;
    auto* decompress = LocateProtocol<EFI_DECOMPRESS_PROTOCOL>();
    if (!decompress)
        return EFI_NOT_FOUND;
    SectionShape shape;
    if (!ShapeOfSection(section, shape) || shape.size < shape.header + CompressionFieldsBytes)
        return EFI_INVALID_PARAMETER;
    const uint8_t compression = section[shape.header + 4];
    const ByteSpan data = section.subspan(shape.header + CompressionFieldsBytes);
    if (compression == NotCompressed)
        return SearchSections(data, type, found, foundSize, depth + 1);
    uint8_t* output = nullptr;
    uint32_t outputSize = 0;
    const EFI_STATUS status = compression == StandardCompression ? DecodeStandard(*decompress, data, output, outputSize)
                                                                 : DecodeLzma(data, output, outputSize);
    if (EFI_ERROR(status))
        return status;
    // The decompressed bytes stay: what is found points into them.
    const EFI_STATUS result = SearchSections({output, outputSize}, type, found, foundSize, depth + 1);
    if (EFI_ERROR(result))
        FreePoolBuffer(output);
    return result;
}

struct FileShape {
    uint64_t size = 0;
    size_t header = 0;
};

bool ShapeOfFile(ByteSpan rest, FileShape& shape)
{
    ByteReader reader{rest};
    reader.Skip(19);
    const auto attributes = reader.Read<uint8_t>();
    shape.size = Read24(reader.ReadBytes(3));
    shape.header = FileHeaderBytes;
    if (attributes & LargeFileAttribute) {
        shape.size = reader.Skip(1).Read<uint32_t>();
        shape.header = LargeFileHeaderBytes;
    }
    return reader.Ok() && shape.size >= shape.header && shape.size <= rest.size();
}

EFI_STATUS SearchInnerVolume(ByteSpan data, const EFI_GUID& file, ByteSpan& found, int depth)
{
    const void* section = nullptr;
    uint32_t sectionSize = 0;
    EFI_STATUS status = SearchSections(data, EFI_SECTION_FIRMWARE_VOLUME_IMAGE, &section, &sectionSize, depth + 1);
    if (EFI_ERROR(status))
        return status;
    const ByteSpan whole{static_cast<const uint8_t*>(section), sectionSize};
    SectionShape shape;
    if (!ShapeOfSection(whole, shape))
        return EFI_NOT_FOUND;
    return SearchVolumes(whole.subspan(shape.header), file, found, depth + 1);
}

// The files of one volume, whose bytes the caller has checked to lie in the buffer.
EFI_STATUS WalkVolume(ByteSpan volume, const EFI_GUID& file, ByteSpan& found, int depth)
{
    ByteReader reader{volume};
    const auto headerLength = reader.Seek(48).Read<uint16_t>();
    const auto extendedOffset = reader.Seek(52).Read<uint16_t>();
    if (!reader.Ok() || headerLength < VolumeHeaderMinimum || headerLength > volume.size())
        return EFI_NOT_FOUND;
    uint64_t offset = headerLength;
    if (extendedOffset != 0) {
        const auto extendedSize = ByteReader{volume}.Seek(extendedOffset + size_t{16}).Read<uint32_t>();
        if (extendedOffset < headerLength || extendedSize > volume.size() - extendedOffset)
            return EFI_NOT_FOUND;
        offset = uint64_t{extendedOffset} + extendedSize;
    }
    offset = AlignUp(offset, 8);
    EFI_STATUS result = EFI_NOT_FOUND;
    while (offset + FileHeaderBytes <= volume.size()) {
        const ByteSpan rest = volume.subspan(static_cast<size_t>(offset));
        if (rest[23] == ErasedState)
            break;
        FileShape shape;
        if (!ShapeOfFile(rest, shape))
            break;
        EFI_GUID name;
        std::memcpy(&name, rest.data(), sizeof(name));
        if (name == file) {
            found = rest.first(static_cast<size_t>(shape.size));
            return EFI_SUCCESS;
        }
        if (rest[18] == EFI_FV_FILETYPE_FIRMWARE_VOLUME_IMAGE) {
            const ByteSpan data = rest.subspan(shape.header, static_cast<size_t>(shape.size) - shape.header);
            const EFI_STATUS status = SearchInnerVolume(data, file, found, depth);
            if (!EFI_ERROR(status))
                return status;
            result = status;
        }
        offset += AlignUp(shape.size, 8);
    }
    return result;
}

EFI_STATUS SearchVolumes(ByteSpan buffer, const EFI_GUID& file, ByteSpan& found, int depth)
{
    if (depth > DeepestNesting)
        return EFI_NOT_FOUND;
    EFI_STATUS result = EFI_NOT_FOUND;
    uint64_t position = 0;
    while (position + SignatureOffset + 4 <= buffer.size()) {
        ByteReader reader{buffer.subspan(static_cast<size_t>(position))};
        if (reader.Seek(SignatureOffset).Read<uint32_t>() != VolumeSignature) {
            position += VolumeStep;
            continue;
        }
        const auto length = reader.Seek(32).Read<uint64_t>();
        // A volume that claims more than the buffer holds, or less than its header, ends the scan.
        if (!reader.Ok() || length < VolumeHeaderMinimum || length > buffer.size() - position)
            return result;
        const EFI_STATUS status =
            WalkVolume(buffer.subspan(static_cast<size_t>(position), static_cast<size_t>(length)), file, found, depth);
        if (!EFI_ERROR(status))
            return status;
        result = status;
        position += length;
    }
    return result;
}

} // namespace

EFI_STATUS FindFfsFileInVolumes(const void* buffer, uint64_t length, const EFI_GUID& file, const void** header)
{
    if (!buffer || !header)
        return EFI_INVALID_PARAMETER;
    *header = nullptr;
    ByteSpan found;
    const EFI_STATUS status =
        SearchVolumes({static_cast<const uint8_t*>(buffer), static_cast<size_t>(length)}, file, found, 0);
    if (!EFI_ERROR(status))
        *header = found.data();
    return status;
}

EFI_STATUS FindFfsSection(const void* buffer, uint64_t length, const EFI_GUID* file, uint8_t sectionType,
                          const void** section, uint32_t* sectionSize)
{
    if (!buffer || !section || !sectionSize)
        return EFI_INVALID_PARAMETER;
    *section = nullptr;
    *sectionSize = 0;
    ByteSpan run{static_cast<const uint8_t*>(buffer), static_cast<size_t>(length)};
    if (file) {
        ByteSpan found;
        const EFI_STATUS status = SearchVolumes(run, *file, found, 0);
        if (EFI_ERROR(status))
            return status;
        FileShape shape;
        if (!ShapeOfFile(found, shape) || found[18] == EFI_FV_FILETYPE_RAW || found[18] == EFI_FV_FILETYPE_FFS_PAD)
            return EFI_NOT_FOUND;
        run = found.subspan(shape.header);
    }
    return SearchSections(run, sectionType, section, sectionSize, 0);
}

EFI_STATUS DecompressSection(const void* section, uint32_t sectionSize, uint8_t sectionType, const void** found,
                             uint32_t* foundSize)
{
    if (!section || !found || !foundSize)
        return EFI_INVALID_PARAMETER;
    *found = nullptr;
    *foundSize = 0;
    return OpenCompressed({static_cast<const uint8_t*>(section), sectionSize}, sectionType, found, foundSize, 0);
}
