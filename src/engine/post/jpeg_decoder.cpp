#include "engine/post/jpeg_decoder.h"

#include "common/byte_reader.h"

#include <algorithm>
#include <cstring>

namespace {

enum Marker : uint8_t {
    StartOfFrameBaseline = 0xC0,
    DefineHuffmanTables = 0xC4,
    StartOfImage = 0xD8,
    EndOfImage = 0xD9,
    StartOfScan = 0xDA,
    DefineQuantisationTables = 0xDB,
    DefineRestartInterval = 0xDD,
    Comment = 0xFE,
};

constexpr bool IsRestart(uint8_t marker)
{
    return marker >= 0xD0 && marker <= 0xD7;
}

// Segments that carry nothing for us.
constexpr bool IsPassedOver(uint8_t marker)
{
    return IsRestart(marker) || (marker >= 0xE0 && marker <= 0xEF) || (marker >= 0xF0 && marker <= 0xFE);
}

constexpr size_t ScanHeaderSize = 12;  // length, three components with their tables, spectral selection
constexpr size_t FrameHeaderSize = 17; // length, precision, size, three components

// clang-format off
constexpr uint8_t ZigZag[64] = {
     0,  1,  8, 16,  9,  2,  3, 10,
    17, 24, 32, 25, 18, 11,  4,  5,
    12, 19, 26, 33, 40, 48, 41, 34,
    27, 20, 13,  6,  7, 14, 21, 28,
    35, 42, 49, 56, 57, 50, 43, 36,
    29, 22, 15, 23, 30, 37, 44, 51,
    58, 59, 52, 45, 38, 31, 39, 46,
    53, 60, 61, 54, 47, 55, 62, 63,
};
// clang-format on

struct TableCounts {
    size_t quantisation = 0;
    size_t huffman = 0;
    bool luma = false;
    bool chroma = false;
    bool huffmanFound[4] = {};
};

bool ReadQuantisationTables(ByteSpan segment, JPEG_TABLES& tables, TableCounts& counts)
{
    ByteReader reader{segment};
    while (!reader.AtEnd()) {
        const uint8_t precisionAndId = reader.Read<uint8_t>();
        const ByteSpan values = reader.ReadBytes(precisionAndId >> 4 == 0 ? 64 : 128);
        if (!reader.Ok())
            return false;
        ++counts.quantisation;
        // Only 8-bit tables with ids 0 and 1 are taken; the others are passed over.
        if (precisionAndId == 0 || precisionAndId == 1) {
            std::memcpy(tables.quantisation[precisionAndId].data(), values.data(), 64);
            (precisionAndId == 0 ? counts.luma : counts.chroma) = true;
        }
    }
    return true;
}

bool ReadHuffmanTables(ByteSpan segment, JPEG_TABLES& tables, TableCounts& counts)
{
    while (!segment.empty()) {
        const auto size = JpegHuffmanTableSize(segment);
        if (!size || *size > segment.size())
            return false;
        JPEG_HUFFMAN_TABLE* target = nullptr;
        int slot = 0;
        switch (segment[0]) {
        case 0x00:
            target = &tables.lumaDc, slot = 0;
            break;
        case 0x10:
            target = &tables.lumaAc, slot = 1;
            break;
        case 0x01:
            target = &tables.chromaDc, slot = 2;
            break;
        case 0x11:
            target = &tables.chromaAc, slot = 3;
            break;
        default:
            break;
        }
        if (target) {
            if (!BuildJpegHuffmanTable(*target, segment.first(*size)))
                return false;
            counts.huffmanFound[slot] = true;
        }
        ++counts.huffman;
        segment = segment.subspan(*size);
    }
    return true;
}

bool ReadFrame(ByteSpan segment, JPEG_TABLES& tables)
{
    ByteReader reader{segment};
    reader.Skip(1); // precision
    tables.height = reader.ReadBig<uint16_t>();
    tables.width = reader.ReadBig<uint16_t>();
    if (reader.Read<uint8_t>() != 3)
        return false;
    uint8_t sampling[3] = {};
    for (uint8_t& each : sampling) {
        reader.Skip(1);
        each = reader.Read<uint8_t>();
        reader.Skip(1);
    }
    tables.lumaSampling = sampling[0];
    return reader.Ok() && tables.width != 0 && tables.height != 0 && (sampling[0] == 0x11 || sampling[0] == 0x22) &&
           sampling[1] == 0x11 && sampling[2] == 0x11;
}

} // namespace

std::optional<JPEG_TABLES> ParseJpegMarkers(ByteSpan file)
{
    ByteReader reader{file};
    if (reader.ReadBig<uint16_t>() != 0xFFD8)
        return std::nullopt;
    JPEG_TABLES tables{};
    TableCounts counts;
    bool frame = false;
    bool scan = false;
    while (!scan) {
        if (reader.Read<uint8_t>() != 0xFF || !reader.Ok())
            return std::nullopt;
        const uint8_t marker = reader.Read<uint8_t>();
        if (marker == StartOfImage)
            continue;
        if (marker == EndOfImage)
            break;
        const size_t lengthField = reader.Position();
        const uint16_t length = reader.ReadBig<uint16_t>();
        if (length < 2)
            return std::nullopt;
        const ByteSpan body = reader.ReadBytes(length - 2);
        if (!reader.Ok())
            return std::nullopt;
        bool ok = true;
        if (marker == StartOfFrameBaseline) {
            ok = !frame && length >= FrameHeaderSize && ReadFrame(body, tables);
            frame = true;
        } else if (marker == DefineHuffmanTables) {
            ok = ReadHuffmanTables(body, tables, counts);
        } else if (marker == DefineQuantisationTables) {
            ok = ReadQuantisationTables(body, tables, counts);
        } else if (marker == DefineRestartInterval) {
            ok = length == 4;
            tables.restartInterval = static_cast<uint16_t>(body.size() >= 2 ? body[0] << 8 | body[1] : 0);
        } else if (marker == StartOfScan) {
            ok = length == ScanHeaderSize && body[0] == 3;
            tables.scanData = lengthField + ScanHeaderSize;
            scan = true;
        } else {
            ok = IsPassedOver(marker);
        }
        if (!ok)
            return std::nullopt;
    }
    const bool allHuffman =
        std::all_of(std::begin(counts.huffmanFound), std::end(counts.huffmanFound), [](bool found) { return found; });
    if (!frame || !scan || counts.quantisation != 2 || counts.huffman != 4 || !counts.luma || !counts.chroma ||
        !allHuffman)
        return std::nullopt;
    return tables;
}

namespace {

class BitReader {
public:
    explicit BitReader(ByteSpan data) : data{data} {}

    bool Overrun() const { return overrun; }

    uint32_t ReadBit()
    {
        if (bitsLeft == 0)
            Fetch();
        --bitsLeft;
        return current >> bitsLeft & 1;
    }

    uint32_t ReadBits(uint32_t count)
    {
        uint32_t value = 0;
        while (count-- > 0)
            value = value << 1 | ReadBit();
        return value;
    }

    // At a restart: the rest of the byte is padding, and a restart marker may follow.
    void Restart()
    {
        bitsLeft = 0;
        if (position + 1 < data.size() && data[position] == 0xFF && IsRestart(data[position + 1]))
            position += 2;
    }

private:
    void Fetch()
    {
        bitsLeft = 8;
        current = Next();
        // A stuffed zero stands for 0xFF itself; any other byte after 0xFF makes a marker, which is passed over.
        while (current == 0xFF && !overrun) {
            const uint8_t after = Next();
            if (after == 0)
                return;
            current = Next();
        }
    }

    uint8_t Next()
    {
        if (position >= data.size()) {
            overrun = true;
            return 0;
        }
        return data[position++];
    }

    ByteSpan data;
    size_t position = 0;
    uint8_t current = 0;
    uint32_t bitsLeft = 0;
    bool overrun = false;
};

using Block = std::array<int16_t, 64>;

class ScanDecoder {
public:
    ScanDecoder(const JPEG_TABLES& tables, ByteSpan data, EFI_GRAPHICS_OUTPUT_BLT_PIXEL* output, uint32_t stride,
                uint32_t paddedHeight)
        : tables{tables}, bits{data}, output{output}, stride{stride}, paddedHeight{paddedHeight}
    {
    }

    bool Decode()
    {
        const bool subsampled = tables.lumaSampling == 0x22;
        const uint32_t size = subsampled ? 16 : 8;
        const uint32_t across = (tables.width + size - 1) / size;
        const uint32_t down = (tables.height + size - 1) / size;
        uint32_t count = 0;
        for (uint32_t my = 0; my < down; ++my) {
            for (uint32_t mx = 0; mx < across; ++mx) {
                if (tables.restartInterval != 0 && count != 0 && count % tables.restartInterval == 0) {
                    bits.Restart();
                    predictors = {};
                }
                ++count;
                if (!(subsampled ? DecodeSubsampledUnit(mx * 16, my * 16) : DecodeFullUnit(mx * 8, my * 8)))
                    return false;
            }
        }
        return true;
    }

private:
    std::optional<uint8_t> DecodeSymbol(const JPEG_HUFFMAN_TABLE& table)
    {
        uint32_t code = 0;
        size_t entry = 0;
        for (uint16_t length = 1; length < JpegHuffmanEndLength; ++length) {
            code = code << 1 | bits.ReadBit();
            for (; table[entry].Length == length; ++entry) {
                if (table[entry].Code == code)
                    return static_cast<uint8_t>(table[entry].Symbol);
            }
        }
        return std::nullopt;
    }

    int32_t ReadValue(uint8_t symbol)
    {
        const uint32_t size = symbol & 0x0F;
        const auto value = static_cast<int32_t>(bits.ReadBits(size));
        return size > 0 && (value >> (size - 1) & 1) == 0 ? value - (1 << size) + 1 : value;
    }

    bool DecodeBlock(Block& samples, const JPEG_HUFFMAN_TABLE& dc, const JPEG_HUFFMAN_TABLE& ac, int32_t& predictor,
                     const std::array<uint8_t, 64>& quantisation, bool levelShift)
    {
        int32_t coefficients[64] = {};
        const auto dcSymbol = DecodeSymbol(dc);
        if (!dcSymbol)
            return false;
        predictor += ReadValue(*dcSymbol);
        coefficients[0] = predictor;
        for (uint32_t position = 1; position < 64; ++position) {
            const auto symbol = DecodeSymbol(ac);
            if (!symbol)
                return false;
            if (*symbol == 0)
                break;
            position += *symbol >> 4;
            if (position > 63)
                return false;
            coefficients[position] = ReadValue(*symbol);
        }
        if (bits.Overrun())
            return false;

        samples = {};
        for (size_t k = 0; k < 64; ++k)
            samples[ZigZag[k]] = static_cast<int16_t>(coefficients[k] * quantisation[k]);
        for (size_t row = 0; row < 8; ++row)
            InverseDct8(samples.data() + row * 8, 1);
        for (size_t column = 0; column < 8; ++column)
            InverseDct8(samples.data() + column, 8);
        if (levelShift) {
            for (int16_t& sample : samples)
                sample = static_cast<int16_t>(sample + 128);
        }
        return true;
    }

    bool DecodeLuma(Block& block)
    {
        return DecodeBlock(block, tables.lumaDc, tables.lumaAc, predictors[0], tables.quantisation[0], true);
    }

    bool DecodeChroma(Block& cb, Block& cr)
    {
        return DecodeBlock(cb, tables.chromaDc, tables.chromaAc, predictors[1], tables.quantisation[1], false) &&
               DecodeBlock(cr, tables.chromaDc, tables.chromaAc, predictors[2], tables.quantisation[1], false);
    }

    void Store(uint32_t left, uint32_t top, size_t r, size_t c, uint32_t rgb)
    {
        const uint32_t x = left + static_cast<uint32_t>(c);
        const uint32_t y = top + static_cast<uint32_t>(r);
        if (x >= stride || y >= paddedHeight)
            return;
        EFI_GRAPHICS_OUTPUT_BLT_PIXEL& pixel = output[size_t{y} * stride + x];
        pixel.Blue = static_cast<uint8_t>(rgb);
        pixel.Green = static_cast<uint8_t>(rgb >> 8);
        pixel.Red = static_cast<uint8_t>(rgb >> 16);
    }

    bool DecodeFullUnit(uint32_t left, uint32_t top)
    {
        Block y, cb, cr;
        if (!DecodeLuma(y) || !DecodeChroma(cb, cr))
            return false;
        for (size_t i = 0; i < 64; ++i)
            Store(left, top, i / 8, i % 8, ConvertYCbCrToRgb(y[i], cb[i], cr[i]));
        return true;
    }

    bool DecodeSubsampledUnit(uint32_t left, uint32_t top)
    {
        Block y[4], cb, cr;
        for (Block& block : y) {
            if (!DecodeLuma(block))
                return false;
        }
        if (!DecodeChroma(cb, cr))
            return false;
        for (size_t k = 0; k < 4; ++k) {
            for (size_t r = 0; r < 8; ++r) {
                for (size_t c = 0; c < 8; ++c) {
                    const size_t chroma = (r / 2 + 4 * (k / 2)) * 8 + c / 2 + 4 * (k % 2);
                    Store(left + static_cast<uint32_t>(k % 2 * 8), top + static_cast<uint32_t>(k / 2 * 8), r, c,
                          ConvertYCbCrToRgb(y[k][r * 8 + c], cb[chroma], cr[chroma]));
                }
            }
        }
        return true;
    }

    const JPEG_TABLES& tables;
    BitReader bits;
    EFI_GRAPHICS_OUTPUT_BLT_PIXEL* output;
    uint32_t stride;
    uint32_t paddedHeight;
    std::array<int32_t, 3> predictors{};
};

// Every block takes at least two bits (a DC code and an end of block), so data shorter than that is cut short, and
// a header that promises a vast picture over a few bytes is refused before anything is allocated.
bool DataCanHold(const JPEG_TABLES& tables, size_t dataBytes)
{
    const bool subsampled = tables.lumaSampling == 0x22;
    const uint64_t size = subsampled ? 16 : 8;
    const uint64_t units = ((tables.width + size - 1) / size) * ((tables.height + size - 1) / size);
    const uint64_t blocksPerUnit = subsampled ? 6 : 3;
    return units * blocksPerUnit * 2 <= uint64_t{dataBytes} * 8;
}

} // namespace

EFI_STATUS DecodeJpegImage(ByteSpan file, PictureBuffer& buffer, uint32_t& height, uint32_t& width)
{
    const auto parsed = ParseJpegMarkers(file);
    if (!parsed)
        return EFI_UNSUPPORTED;
    const auto tables = MakeOwned<JPEG_TABLES>(*parsed);
    if (!tables)
        return EFI_OUT_OF_RESOURCES;
    const ByteSpan data = file.subspan(std::min(tables->scanData, file.size()));
    const uint32_t paddedWidth = (tables->width + 15u) & ~15u;
    const uint32_t paddedHeight = (tables->height + 15u) & ~15u;
    const uint64_t padded = uint64_t{paddedWidth} * paddedHeight;
    if (padded >= PictureMaxPixels || !DataCanHold(*tables, data.size()))
        return EFI_UNSUPPORTED;

    bool allocated = false;
    if (const EFI_STATUS status = ProvidePictureBuffer(buffer, padded * 4, allocated); EFI_ERROR(status))
        return status;
    std::memset(buffer.pixels, 0, static_cast<size_t>(padded * 4));
    if (!ScanDecoder{*tables, data, buffer.pixels, paddedWidth, paddedHeight}.Decode())
        return DropPictureBuffer(buffer, allocated, EFI_UNSUPPORTED);

    // The padding goes: rows are moved together in place, in the caller's buffer as in ours.
    width = tables->width;
    height = tables->height;
    if (width != paddedWidth) {
        for (uint32_t row = 1; row < height; ++row)
            std::memmove(buffer.pixels + size_t{row} * width, buffer.pixels + size_t{row} * paddedWidth,
                         size_t{width} * sizeof(EFI_GRAPHICS_OUTPUT_BLT_PIXEL));
    }
    buffer.size = size_t{width} * height * sizeof(EFI_GRAPHICS_OUTPUT_BLT_PIXEL);
    return EFI_SUCCESS;
}
