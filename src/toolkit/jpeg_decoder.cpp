// Baseline JPEG for the toolkit's pictures. The file is walked segment by segment up to the scan, so that bytes of
// a thumbnail, a comment or a table are never taken for markers; every table the scan needs must be there.
#include "toolkit/jpeg_decoder.h"

#include "common/byte_reader.h"
#include "engine/post/jpeg_steps.h"

#include <cstring>

namespace {

enum Marker : uint8_t {
    SOF0 = 0xC0,
    DHT = 0xC4,
    SOI = 0xD8,
    EOI = 0xD9,
    SOS = 0xDA,
    DQT = 0xDB,
    DRI = 0xDD,
    APP0 = 0xE0,
};

// The most symbols a baseline table needs: 12 DC sizes (0 to 11), and for AC 16 runs x 10 sizes
// plus end of block and the run of sixteen zeros, 162.
constexpr size_t DcRoom = 12;
constexpr size_t AcRoom = 162;

// Maps a coefficient's place in the file to its place in the block, row by row: the third one,
// index 2, goes to 8, the start of the second row.
constexpr uint8_t ZigZag[64] = {
    0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,  12, 19, 26, 33, 40, 48,
    41, 34, 27, 20, 13, 6,  7,  14, 21, 28, 35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23,
    30, 37, 44, 51, 58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63,
};

// A Huffman table in the form the decoder searches: for each length, the codes and the index of the first.
struct HuffmanTable {
    JPEG_HUFFMAN_TABLE entries{};
    size_t count = 0;
    bool present = false;
};

struct Frame {
    uint16_t width = 0;
    uint16_t height = 0;
    // One byte per component, horizontal factor in the high half and vertical in the low: 0x22 is
    // two by two, 0x11 one by one.
    uint8_t sampling[3] = {};
};

// ScanJpegMarkers must succeed before DecodeJpegBaseline is called, which takes the frame, the
// tables and the start of the scan from it unchecked. The file's bytes are borrowed and must
// outlive the object.
class JpegScan {
public:
    explicit JpegScan(ByteSpan file) : file{file} {}

    // Reads every segment before the scan. False for a file that is not one this decoder takes.
    bool ScanJpegMarkers();
    bool DecodeJpegBaseline(uint32_t* pixels, size_t paddedWidth, size_t paddedHeight);

    Frame frame;

private:
    bool ReadQuantisation(ByteSpan segment);
    bool ReadHuffman(ByteSpan segment);
    int ReadBit();
    bool ReadSymbol(const HuffmanTable& table, uint8_t& symbol);
    bool ReadValue(uint8_t size, int32_t& value);
    bool DecodeBlock(const HuffmanTable& dc, const HuffmanTable& ac, int16_t& predictor, const uint8_t* quantisation,
                     int16_t* block);

    ByteSpan file;
    bool jfif = false;
    bool hasFrame = false;
    uint8_t quantisation[2][64] = {};
    bool hasQuantisation[2] = {};
    size_t quantisationTables = 0;
    HuffmanTable dc[2];
    HuffmanTable ac[2];
    size_t huffmanTables = 0;
    size_t scanStart = 0;
    size_t position = 0;
    uint8_t byte = 0;
    // 8 means the current byte is used up, so the first ReadBit fetches one.
    int bitsUsed = 8;
    bool overrun = false;
};

bool JpegScan::ReadQuantisation(ByteSpan segment)
{
    ByteReader reader{segment};
    // One segment may carry several tables, each an id byte followed by 64 values.
    while (reader.Remaining() > 0) {
        const uint8_t precisionAndId = reader.Read<uint8_t>();
        const ByteSpan values = reader.ReadBytes(64);
        // The count runs over the whole file, so a third table is refused even if it would only
        // replace another.
        if (!reader.Ok() || ++quantisationTables > 2)
            return false;
        // The high half is the precision and the low half the id, so only 8-bit tables 0 and 1 are
        // kept. Any other still counts towards the two, which leaves one of these missing and the
        // file refused at the scan.
        if (precisionAndId <= 1) {
            std::memcpy(quantisation[precisionAndId], values.data(), 64);
            hasQuantisation[precisionAndId] = true;
        }
    }
    return true;
}

bool JpegScan::ReadHuffman(ByteSpan segment)
{
    while (!segment.empty()) {
        const auto size = JpegHuffmanTableSize(segment);
        // The size is checked against the segment before the table's bytes are used; a fifth table
        // is refused.
        if (!size || *size > segment.size() || ++huffmanTables > 4)
            return false;
        // High half 0 is a DC table and 1 an AC table; the low half is the id.
        const uint8_t classAndId = segment[0];
        HuffmanTable* table = classAndId == 0x00   ? &dc[0]
                              : classAndId == 0x01 ? &dc[1]
                              : classAndId == 0x10 ? &ac[0]
                              : classAndId == 0x11 ? &ac[1]
                                                   : nullptr;
        if (table) {
            if (!BuildJpegHuffmanTable(table->entries, segment.first(*size)))
                return false;
            size_t count = 0;
            // The entry list closes with a special length, which is not counted.
            while (table->entries[count].Length != JpegHuffmanEndLength)
                ++count;
            if (count > (classAndId & 0x10 ? AcRoom : DcRoom))
                return false;
            table->count = count;
            table->present = true;
        }
        segment = segment.subspan(*size);
    }
    return true;
}

bool JpegScan::ScanJpegMarkers()
{
    ByteReader reader{file};
    if (reader.Read<uint8_t>() != 0xFF || reader.Read<uint8_t>() != SOI)
        return false;
    for (;;) {
        if (reader.Read<uint8_t>() != 0xFF || !reader.Ok())
            return false;
        uint8_t marker = reader.Read<uint8_t>();
        // Extra FF bytes may pad the space before a marker and are skipped.
        while (marker == 0xFF && reader.Ok())
            marker = reader.Read<uint8_t>();
        const uint16_t length = reader.ReadBig<uint16_t>();
        // The length includes its own two bytes, so a value below 2 would wrap in the subtraction.
        // A length of 67 leaves 65 bytes, one quantisation table.
        if (!reader.Ok() || length < 2)
            return false;
        const ByteSpan segment = reader.ReadBytes(length - 2u);
        if (!reader.Ok())
            return false;
        switch (marker) {
        case SOF0: {
            ByteReader header{segment};
            header.Skip(1);
            frame.height = header.ReadBig<uint16_t>();
            frame.width = header.ReadBig<uint16_t>();
            if (header.Read<uint8_t>() != 3)
                return false;
            // Each component has an id, its sampling and a quantisation table number. The number
            // is skipped: the decoder uses table 0 for luma and table 1 for both chroma
            // components.
            for (uint8_t& sampling : frame.sampling) {
                header.Skip(1);
                sampling = header.Read<uint8_t>();
                header.Skip(1);
            }
            if (!header.Ok() || frame.width == 0 || frame.height == 0)
                return false;
            hasFrame = true;
            break;
        }
        case DHT:
            if (!ReadHuffman(segment))
                return false;
            break;
        case DQT:
            if (!ReadQuantisation(segment))
                return false;
            break;
        case APP0:
            // Five bytes are compared, so the zero after the letters must be there too.
            jfif = jfif || (segment.size() >= 5 && std::memcmp(segment.data(), "JFIF", 5) == 0);
            break;
        // A restart interval is refused because the scan decoder does not handle restart markers,
        // and an end marker here means there was no scan.
        case DRI:
        case EOI:
            return false;
        case SOS: {
            // All three components must share the one scan, as DecodeJpegBaseline reads their
            // blocks interleaved.
            if (segment.empty() || segment[0] != 3)
                return false;
            scanStart = size_t(reader.Position());
            // The entropy-coded data must end with EOI.
            bool ended = false;
            for (size_t i = scanStart; i + 1 < file.size() && !ended; ++i)
                ended = file[i] == 0xFF && file[i + 1] == EOI;
            // The last gate before decoding: two quantisation tables and four Huffman tables, each
            // present in its own place.
            return ended && jfif && hasFrame && quantisationTables == 2 && huffmanTables == 4 && hasQuantisation[0] &&
                   hasQuantisation[1] && dc[0].present && dc[1].present && ac[0].present && ac[1].present;
        }
        default:
            break; // other frame types never set the frame, and so are refused at the scan
        }
    }
}

// Delivers bits from the highest down. At the end of the file it returns 0 and sets overrun, which
// stays set, so callers may read several bits and check once.
int JpegScan::ReadBit()
{
    if (bitsUsed == 8) {
        if (position >= file.size()) {
            overrun = true;
            return 0;
        }
        byte = file[position++];
        // FF 00 stands for a data byte FF, while FF D0 41 continues with 41.
        if (byte == 0xFF) {
            const uint8_t next = position < file.size() ? file[position] : 0;
            ++position;
            if (next != 0x00) {
                // A marker inside the data is passed over with the byte after it.
                if (position >= file.size()) {
                    overrun = true;
                    return 0;
                }
                byte = file[position++];
            }
        }
        bitsUsed = 0;
    }
    return (byte >> (7 - bitsUsed++)) & 1;
}

// Lengthens the code bit by bit and compares it with the entries of that length. The entry index
// never goes back, so entries must be sorted by length. With codes 00, 01 and 100, the bits 1, 0,
// 0 pass the first two at length 2 and match the third at length 3.
bool JpegScan::ReadSymbol(const HuffmanTable& table, uint8_t& symbol)
{
    uint32_t code = 0;
    size_t entry = 0;
    for (uint16_t length = 1; length <= 16; ++length) {
        code = code << 1 | uint32_t(ReadBit());
        if (overrun)
            return false;
        for (; entry < table.count && table.entries[entry].Length == length; ++entry) {
            if (table.entries[entry].Code == code) {
                symbol = uint8_t(table.entries[entry].Symbol);
                return true;
            }
        }
    }
    // No code is longer than 16 bits, so the data does not fit the table.
    return false;
}

bool JpegScan::ReadValue(uint8_t size, int32_t& value)
{
    uint32_t bits = 0;
    for (uint8_t i = 0; i < size; ++i)
        bits = bits << 1 | uint32_t(ReadBit());
    if (overrun)
        return false;
    // A leading 0 bit marks a negative value. With size 3, bits 101 give 5 and bits 010 give 2 - 7
    // = -5; size 0 reads nothing and gives 0.
    value = size > 0 && (bits >> (size - 1)) == 0 ? int32_t(bits) - int32_t((1u << size) - 1) : int32_t(bits);
    return true;
}

bool JpegScan::DecodeBlock(const HuffmanTable& dcTable, const HuffmanTable& acTable, int16_t& predictor,
                           const uint8_t* table, int16_t* block)
{
    int32_t coefficients[64] = {};
    uint8_t symbol = 0;
    int32_t value = 0;
    // The DC symbol is the bit count of the difference; the mask keeps it at 15 or less, within
    // ReadValue's shifts.
    if (!ReadSymbol(dcTable, symbol) || !ReadValue(symbol & 0x0F, value))
        return false;
    coefficients[0] = value;
    for (int k = 1; k < 64;) {
        if (!ReadSymbol(acTable, symbol))
            return false;
        // End of block: the remaining coefficients stay zero.
        if (symbol == 0)
            break;
        // The high half is a run of zeros, the low half the size of the value after it. 0x32 skips
        // three and reads two bits; 0xF0 skips fifteen and stores a zero, sixteen in all.
        k += symbol >> 4;
        if (!ReadValue(symbol & 0x0F, value))
            return false;
        // A run past the last coefficient ends the block without an error and keeps the write
        // below in range.
        if (k > 63)
            break;
        coefficients[k++] = value;
    }
    // The first coefficient is coded as the difference from the previous block of its component.
    // The predictor is kept before scaling: 20 and a difference of -5 give 15, which a table value
    // of 16 turns into 240.
    predictor = int16_t(predictor + coefficients[0]);
    coefficients[0] = predictor;
    // The table is in file order like the coefficients, so only the destination goes through
    // ZigZag.
    for (int i = 0; i < 64; ++i)
        block[ZigZag[i]] = int16_t(coefficients[i] * table[i]);
    // The two-dimensional transform is done in place as eight rows, step 1, and then eight
    // columns, step 8.
    for (int row = 0; row < 8; ++row)
        InverseDct8(block + row * 8, 1);
    for (int column = 0; column < 8; ++column)
        InverseDct8(block + column, 8);
    return true;
}

bool JpegScan::DecodeJpegBaseline(uint32_t* pixels, size_t paddedWidth, size_t paddedHeight)
{
    // Two layouts are taken: chroma at half size both ways, or all components at full size.
    const bool full = frame.sampling[0] == 0x22;
    if ((frame.sampling[0] != 0x11 && !full) || frame.sampling[1] != 0x11 || frame.sampling[2] != 0x11)
        return false;
    position = scanStart;
    bitsUsed = 8;
    int16_t predictors[3] = {};
    const size_t mcu = full ? 16 : 8;
    // Units cut by the edge are in the file too, so the division rounds up: height 50 with units
    // of 16 gives 4 rows.
    const size_t rows = (frame.height + mcu - 1) / mcu;
    const size_t columns = (frame.width + mcu - 1) / mcu;
    int16_t luma[4][64];
    int16_t cb[64];
    int16_t cr[64];
    const size_t lumaBlocks = full ? 4 : 1;
    for (size_t my = 0; my < rows; ++my) {
        for (size_t mx = 0; mx < columns; ++mx) {
            // The file's order is fixed: the luma blocks, then Cb, then Cr. A block read out of
            // turn would put every later one out of step.
            for (size_t k = 0; k < lumaBlocks; ++k) {
                if (!DecodeBlock(dc[0], ac[0], predictors[0], quantisation[0], luma[k]))
                    return false;
            }
            // Both chroma components share their tables, but each has its own predictor.
            if (!DecodeBlock(dc[1], ac[1], predictors[1], quantisation[1], cb) ||
                !DecodeBlock(dc[1], ac[1], predictors[2], quantisation[1], cr))
                return false;
            for (size_t k = 0; k < lumaBlocks; ++k) {
                const size_t x0 = mx * mcu + (k % 2) * 8;
                const size_t y0 = my * mcu + (k / 2) * 8;
                for (size_t r = 0; r < 8 && y0 + r < paddedHeight; ++r) {
                    for (size_t c = 0; c < 8 && x0 + c < paddedWidth; ++c) {
                        // At half size one chroma sample covers 2 x 2 pixels, and each luma block
                        // uses a quarter of the chroma block. For k = 3, r = 5, c = 2 the index is
                        // (2 + 4) x 8 + 1 + 4 = 53, row 6 and column 5.
                        const size_t chroma = full ? (r / 2 + 4 * (k / 2)) * 8 + c / 2 + 4 * (k % 2) : r * 8 + c;
                        // Luma is stored centred on zero and gets its 128 back here; chroma is
                        // passed on still centred.
                        pixels[(y0 + r) * paddedWidth + x0 + c] =
                            0xFF000000 | ConvertYCbCrToRgb(luma[k][r * 8 + c] + 128, cb[chroma], cr[chroma]);
                    }
                }
            }
        }
    }
    return true;
}

size_t Padded(size_t size)
{
    // Rounds up to a multiple of 16: 50 | 15 is 63, plus 1 is 64, while 48 stays 48.
    return size % 16 ? (size | 15) + 1 : size;
}

} // namespace

bool CJpegImageDecoder::OnDecode(gfx::Stream& stream, gfx::Bitmap& bitmap)
{
    const Bytes data = gfx::ReadWholeStream(stream);
    if (data.empty())
        return false;
    // The scan only refers to the bytes in data, which must stay alive until decoding is done.
    const Owned<JpegScan> scan = MakeOwned<JpegScan>(ByteSpan{data.data(), data.size()});
    if (!scan || !scan->ScanJpegMarkers())
        return false;
    // Decoding writes whole units, so it goes to a buffer padded to the larger unit size.
    const size_t width = Padded(scan->frame.width);
    const size_t height = Padded(scan->frame.height);
    Vector<uint32_t> pixels;
    if (!pixels.Resize(width * height) || !scan->DecodeJpegBaseline(pixels.data(), width, height))
        return false;
    gfx::Bitmap decoded;
    decoded.SetOpaque(true);
    if (!decoded.Allocate(scan->frame.width, scan->frame.height))
        return false;
    // Drops the padding: for a width of 50 the buffer's rows are 64 pixels apart and 200 bytes of
    // each are copied.
    for (int32_t y = 0; y < decoded.Height(); ++y)
        std::memcpy(decoded.Row(y), pixels.data() + size_t(y) * width, size_t(decoded.Width()) * 4);
    decoded.MarkChanged();
    // Reached only when everything succeeded, so a failed decode leaves the caller's bitmap
    // untouched.
    bitmap.Swap(decoded);
    return true;
}
