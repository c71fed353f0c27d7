#include "engine/post/jpeg_steps.h"

#include "common/byte_reader.h"

namespace {

constexpr size_t CountBytes = 16;

// A product of 32-bit values taken as the 32-bit arithmetic of the transform does, without overflowing in C++.
constexpr int32_t Scaled(int64_t value, int64_t factor)
{
    return static_cast<int32_t>(static_cast<int64_t>(static_cast<int32_t>(value)) * factor >> 14);
}

constexpr uint8_t Clamp(int32_t value)
{
    const auto narrow = static_cast<int16_t>(value);
    return narrow < 0 ? 0 : narrow > 255 ? 255 : static_cast<uint8_t>(narrow);
}

} // namespace

std::optional<size_t> JpegHuffmanTableSize(ByteSpan table)
{
    ByteReader reader{table};
    reader.Skip(1);
    size_t symbols = 0;
    for (const uint8_t count : reader.ReadBytes(CountBytes))
        symbols += count;
    if (!reader.Ok())
        return std::nullopt;
    return 1 + CountBytes + symbols;
}

std::optional<size_t> BuildJpegHuffmanTable(JPEG_HUFFMAN_TABLE& expanded, ByteSpan table)
{
    ByteReader reader{table};
    reader.Skip(1);
    const ByteSpan counts = reader.ReadBytes(CountBytes);
    size_t total = 0;
    for (const uint8_t count : counts)
        total += count;
    const ByteSpan symbols = reader.ReadBytes(total);
    if (!reader.Ok() || total > JpegHuffmanMaxCodes)
        return std::nullopt;

    uint32_t code = 0;
    size_t entry = 0;
    for (uint16_t length = 1; length <= CountBytes; ++length) {
        for (uint8_t i = 0; i < counts[length - 1]; ++i) {
            if (code >= 1u << length)
                return std::nullopt;
            expanded[entry] = {length, static_cast<uint16_t>(code++), symbols[entry]};
            ++entry;
        }
        code <<= 1;
    }
    expanded[entry] = {JpegHuffmanEndLength, 0, 0};
    return entry * 3;
}

void InverseDct8(int16_t* values, size_t stride)
{
    const auto x = [&](size_t i) -> int32_t { return values[i * stride]; };
    const int32_t a0 = Scaled(x(0), 11585);
    const int32_t a4 = Scaled(x(4), 11585);
    const int32_t l = a0 + a4;
    const int32_t h = a0 - a4;

    const int32_t m = Scaled(x(2) + x(6), 11585);
    const int32_t o = Scaled(x(2) + m, 8867);
    const int32_t b = Scaled(x(2) - m, 21407);

    const int32_t g = Scaled(x(3) + x(5), 11585);
    const int32_t e = Scaled(int64_t{x(1)} + x(3) + x(5) + x(7), 11585);
    const int32_t f = Scaled(int64_t{x(1)} + x(3) + e, 8867);
    const int32_t e2 = Scaled(int64_t{x(1)} + x(3) - e, 21407);

    const int32_t r = Scaled(int64_t{x(1)} + g + f, 8352);
    const int32_t t = Scaled(int64_t{x(1)} + e2 - g, 9852);
    const int32_t e3 = Scaled(int64_t{x(1)} - g - e2, 14745);
    const int32_t d = Scaled(int64_t{x(1)} + g - f, 41990);

    const auto out = [&](size_t i, int64_t value) {
        values[i * stride] = static_cast<int16_t>(static_cast<int32_t>(value) >> 1);
    };
    out(0, int64_t{l} + o + r);
    out(7, int64_t{l} + o - r);
    out(1, int64_t{h} + b + t);
    out(6, int64_t{h} + b - t);
    out(2, int64_t{h} - b + e3);
    out(5, int64_t{h} - b - e3);
    out(3, int64_t{l} - o + d);
    out(4, int64_t{l} - o - d);
}

uint32_t ConvertYCbCrToRgb(int32_t y, int32_t cb, int32_t cr)
{
    const int64_t luma = int64_t{y} * 16384;
    const uint8_t red = Clamp(static_cast<int32_t>((luma + int64_t{cr} * 23400) >> 14));
    const uint8_t green = Clamp(static_cast<int32_t>((luma - int64_t{cb} * 5638 - int64_t{cr} * 11700) >> 14));
    const uint8_t blue = Clamp(static_cast<int32_t>((luma + ((int64_t{cb} * 5638) >> 3) + int64_t{cb} * 28190) >> 14));
    return uint32_t{red} << 16 | uint32_t{green} << 8 | blue;
}
