// Baseline JPEG files with three components, sampled 4:4:4 or 4:2:0, as the logos come. The decoder takes the
// tables by their ids (luma 0, chroma 1) and leaves progressive and arithmetic-coded files to nobody.
#pragma once

#include "common/bytes.h"
#include "engine/post/jpeg_steps.h"
#include "engine/post/picture_buffer.h"

// The tables and places that a walk over the markers found.
struct JPEG_TABLES {
    std::array<uint8_t, 64> quantisation[2]; // luma, chroma; in zig-zag order
    JPEG_HUFFMAN_TABLE lumaDc;
    JPEG_HUFFMAN_TABLE lumaAc;
    JPEG_HUFFMAN_TABLE chromaDc;
    JPEG_HUFFMAN_TABLE chromaAc;
    uint16_t width;
    uint16_t height;
    uint8_t lumaSampling; // 0x11 for 4:4:4, 0x22 for 4:2:0
    uint16_t restartInterval;
    size_t scanData; // offset of the entropy-coded data
};

// Nothing unless the file is one that DecodeJpegImage takes.
std::optional<JPEG_TABLES> ParseJpegMarkers(ByteSpan file);

// EFI_UNSUPPORTED for any other file, and for one whose entropy data is cut short or holds a code that no table
// has; then nothing stays allocated. A caller's buffer must have room for the picture padded to 16 pixels each way.
EFI_STATUS DecodeJpegImage(ByteSpan file, PictureBuffer& buffer, uint32_t& height, uint32_t& width);
