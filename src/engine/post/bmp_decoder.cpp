#include "engine/post/bmp_decoder.h"

#include "common/byte_reader.h"

#include <optional>

namespace {

constexpr size_t HeaderSize = 54;
constexpr size_t PaletteOffset = 54;

struct BmpHeader {
    uint32_t dataOffset;
    uint32_t width;
    uint32_t height;
    uint16_t bitsPerPixel;
    uint32_t compression;
};

std::optional<BmpHeader> ReadHeader(ByteSpan file)
{
    ByteReader reader{file};
    if (file.size() < HeaderSize || reader.Read<uint16_t>() != ('B' | 'M' << 8))
        return std::nullopt;
    BmpHeader header{};
    header.dataOffset = reader.Seek(10).Read<uint32_t>();
    header.width = reader.Seek(18).Read<uint32_t>();
    header.height = reader.Seek(22).Read<uint32_t>();
    header.bitsPerPixel = reader.Seek(28).Read<uint16_t>();
    header.compression = reader.Read<uint32_t>();
    return header;
}

bool IsSupportedDepth(uint16_t bits)
{
    return bits == 1 || bits == 4 || bits == 8 || bits == 24 || bits == 32;
}

// Converts one stored row; false when a palette index points past the file.
bool ConvertRow(ByteSpan file, ByteSpan row, uint16_t bits, uint32_t width, EFI_GRAPHICS_OUTPUT_BLT_PIXEL* out)
{
    const auto fromPalette = [&](size_t index, EFI_GRAPHICS_OUTPUT_BLT_PIXEL& pixel) {
        const size_t at = PaletteOffset + index * 4;
        if (at + 3 > file.size())
            return false;
        pixel.Blue = file[at];
        pixel.Green = file[at + 1];
        pixel.Red = file[at + 2];
        return true;
    };
    for (uint32_t x = 0; x < width; ++x) {
        EFI_GRAPHICS_OUTPUT_BLT_PIXEL& pixel = out[x];
        switch (bits) {
        case 1:
            if (!fromPalette(row[x / 8] >> (7 - x % 8) & 1, pixel))
                return false;
            break;
        case 4:
            if (!fromPalette(x % 2 == 0 ? row[x / 2] >> 4 : row[x / 2] & 0x0F, pixel))
                return false;
            break;
        case 8:
            if (!fromPalette(row[x], pixel))
                return false;
            break;
        default: {
            const size_t at = size_t{x} * (bits / 8);
            pixel.Blue = row[at];
            pixel.Green = row[at + 1];
            pixel.Red = row[at + 2];
            break;
        }
        }
    }
    return true;
}

} // namespace

EFI_STATUS DecodeBmpImage(ByteSpan file, PictureBuffer& buffer, uint32_t& height, uint32_t& width)
{
    const auto header = ReadHeader(file);
    if (!header || header->compression != 0 || !IsSupportedDepth(header->bitsPerPixel))
        return EFI_UNSUPPORTED;
    const uint64_t pixels = uint64_t{header->width} * header->height;
    if (pixels == 0 || pixels >= PictureMaxPixels)
        return EFI_UNSUPPORTED;
    const uint64_t rowBytes = (uint64_t{header->width} * header->bitsPerPixel + 31) / 32 * 4;
    if (header->dataOffset > file.size() || rowBytes * header->height > file.size() - header->dataOffset)
        return EFI_UNSUPPORTED;

    bool allocated = false;
    const uint64_t needed = pixels * sizeof(EFI_GRAPHICS_OUTPUT_BLT_PIXEL);
    if (const EFI_STATUS status = ProvidePictureBuffer(buffer, needed, allocated); EFI_ERROR(status))
        return status;
    width = header->width;
    height = header->height;

    const ByteSpan data = file.subspan(header->dataOffset);
    for (uint32_t row = 0; row < header->height; ++row) {
        const ByteSpan stored = data.subspan(static_cast<size_t>(row * rowBytes), static_cast<size_t>(rowBytes));
        EFI_GRAPHICS_OUTPUT_BLT_PIXEL* out = buffer.pixels + size_t{header->height - 1 - row} * header->width;
        if (!ConvertRow(file, stored, header->bitsPerPixel, header->width, out))
            return DropPictureBuffer(buffer, allocated, EFI_UNSUPPORTED);
    }
    return EFI_SUCCESS;
}
