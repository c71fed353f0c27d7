// The decoding steps of baseline JPEG that the logo decoder and the toolkit's picture decoder share: Huffman table
// expansion, the 8-point integer inverse DCT and the colour conversion. They keep no state.
#pragma once

#include "common/bytes.h"

#include <array>
#include <optional>

// One code of an expanded Huffman table. Codes stand in canonical order, and an entry of length 17 ends them.
struct JPEG_HUFFMAN_ENTRY {
    uint16_t Length; // 1 to 16 bits
    uint16_t Code;
    uint16_t Symbol;
};

constexpr uint16_t JpegHuffmanEndLength = 17;
constexpr size_t JpegHuffmanMaxCodes = 256;

// Room for the most codes that a table may hold, and its end entry.
using JPEG_HUFFMAN_TABLE = std::array<JPEG_HUFFMAN_ENTRY, JpegHuffmanMaxCodes + 1>;

// Expands a DHT table (`table` starts at its class and id byte). Returns the number of 16-bit values written before
// the end entry; nothing when the table is cut short, holds more codes than a table can, or has a code that does
// not fit its length.
std::optional<size_t> BuildJpegHuffmanTable(JPEG_HUFFMAN_TABLE& expanded, ByteSpan table);

// The bytes that a DHT table takes: the class and id byte, the 16 counts and the symbols. Nothing when cut short.
std::optional<size_t> JpegHuffmanTableSize(ByteSpan table);

// Transforms eight values that lie `stride` apart, in place, with 14-bit fixed-point constants.
void InverseDct8(int16_t* values, size_t stride);

// Y level-shifted, Cb and Cr centred on 0. Gives 0x00RRGGBB. The factors are those of both of our decoders, so a
// comparison with another decoder needs a tolerance of a few levels.
uint32_t ConvertYCbCrToRgb(int32_t y, int32_t cb, int32_t cr);
