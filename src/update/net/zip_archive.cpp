#include "update/net/zip_archive.h"

#include "common/byte_reader.h"

#include <zlib.h>

namespace {

constexpr size_t LocalHeaderSize = 30;
constexpr int RawDeflateWindow = -15;
// No DEFLATE stream unpacks to more than about 1032 times its size, so a larger declared length is false.
constexpr uint64_t DeflateExpansionLimit = 1032;

struct LocalHeader {
    uint32_t crc;
    uint32_t compressedSize;
    uint32_t size;
    ByteSpan name;
    ByteSpan data;
};

bool ReadLocalHeader(ByteSpan archive, LocalHeader& header)
{
    ByteReader reader{archive};
    reader.Skip(14);
    header.crc = reader.Read<uint32_t>();
    header.compressedSize = reader.Read<uint32_t>();
    header.size = reader.Read<uint32_t>();
    const auto nameLength = reader.Read<uint16_t>();
    const auto extraLength = reader.Read<uint16_t>();
    header.name = reader.ReadBytes(nameLength);
    reader.Skip(extraLength);
    header.data = reader.ReadBytes(header.compressedSize);
    return reader.Ok() && reader.Position() >= LocalHeaderSize;
}

bool Inflate(ByteSpan compressed, WritableByteSpan output)
{
    z_stream stream{};
    if (inflateInit2(&stream, RawDeflateWindow) != Z_OK)
        return false;
    stream.next_in = const_cast<Bytef*>(compressed.data());
    stream.avail_in = static_cast<uInt>(compressed.size());
    // An empty output still needs a place to point at.
    uint8_t none = 0;
    stream.next_out = output.empty() ? &none : output.data();
    stream.avail_out = static_cast<uInt>(output.size());
    const int result = inflate(&stream, Z_FINISH);
    const bool whole = result == Z_STREAM_END && stream.total_out == output.size();
    inflateEnd(&stream);
    return whole;
}

} // namespace

EFI_STATUS UnpackFirstZipEntry(ByteSpan archive, ZipEntry& entry)
{
    LocalHeader header{};
    if (!ReadLocalHeader(archive, header) || header.name.empty() ||
        header.size > header.data.size() * DeflateExpansionLimit + 64)
        return EFI_VOLUME_CORRUPTED;
    const std::string_view name{reinterpret_cast<const char*>(header.name.data()), header.name.size()};
    if (name.find('\0') != std::string_view::npos)
        return EFI_VOLUME_CORRUPTED;

    Bytes data;
    AsciiString copiedName = AsciiString::Copy(name);
    if (!copiedName || !data.Resize(header.size))
        return EFI_OUT_OF_RESOURCES;
    if (!Inflate(header.data, {data.data(), data.size()}))
        return EFI_VOLUME_CORRUPTED;
    if (crc32_z(0, data.data(), data.size()) != header.crc)
        return EFI_CRC_ERROR;
    entry.data = std::move(data);
    entry.name = std::move(copiedName);
    return EFI_SUCCESS;
}
