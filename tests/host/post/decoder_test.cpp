#include "engine/post/bmp_decoder.h"
#include "engine/post/jpeg_decoder.h"
#include "tests/firmware/memory.h"
#include "tests/host/support/test.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

// Pictures made by an outside encoder, each with the colours that its own decoder gives (*.rgb: red, green, blue).
std::vector<uint8_t> Fixture(const std::string& name)
{
    std::ifstream file{"tests/host/post/pictures/" + name, std::ios::binary};
    REQUIRE(file);
    return {std::istreambuf_iterator<char>{file}, {}};
}

struct Decoded {
    EFI_STATUS status;
    uint32_t width = 0;
    uint32_t height = 0;
    PictureBuffer buffer;

    ~Decoded() { FreePoolBuffer(buffer.pixels); }
};

using Decoder = EFI_STATUS (*)(ByteSpan, PictureBuffer&, uint32_t&, uint32_t&);

void Decode(Decoder decoder, ByteSpan file, Decoded& out)
{
    out.status = decoder(file, out.buffer, out.height, out.width);
}

// The largest difference of any colour of any pixel, and the mean difference.
std::pair<int, double> CompareWith(const Decoded& decoded, const std::vector<uint8_t>& rgb)
{
    REQUIRE(rgb.size() == size_t{decoded.width} * decoded.height * 3);
    int largest = 0;
    double sum = 0;
    for (size_t i = 0; i < size_t{decoded.width} * decoded.height; ++i) {
        const EFI_GRAPHICS_OUTPUT_BLT_PIXEL& pixel = decoded.buffer.pixels[i];
        for (const auto& [got, wanted] : {std::pair{pixel.Red, rgb[i * 3]}, std::pair{pixel.Green, rgb[i * 3 + 1]},
                                          std::pair{pixel.Blue, rgb[i * 3 + 2]}}) {
            largest = std::max(largest, std::abs(got - wanted));
            sum += std::abs(got - wanted);
        }
    }
    return {largest, sum / (rgb.size())};
}

} // namespace

TEST_CASE("BMP files of each depth decode to the encoder's pixels")
{
    for (const char* name : {"gradient", "palette8", "mono10"}) {
        CAPTURE(name);
        const auto file = Fixture(std::string{name} + ".bmp");
        Decoded decoded;
        Decode(DecodeBmpImage, file, decoded);
        REQUIRE(decoded.status == EFI_SUCCESS);
        CHECK(CompareWith(decoded, Fixture(std::string{name} + ".rgb")).first == 0);
    }
}

TEST_CASE("baseline JPEG files decode close to the encoder's pixels, and padding is dropped")
{
    const auto source = Fixture("gradient.rgb");
    for (const char* name : {"gradient_420.jpg", "gradient_444.jpg"}) {
        CAPTURE(name);
        const auto file = Fixture(name);
        Decoded decoded;
        Decode(DecodeJpegImage, file, decoded);
        REQUIRE(decoded.status == EFI_SUCCESS);
        CHECK(decoded.width == 100);
        CHECK(decoded.height == 75);
        CHECK(decoded.buffer.size == 100 * 75 * 4);
        // The red factor of the colour conversion is a little high, hence the tolerance.
        const auto [largest, mean] = CompareWith(decoded, source);
        CHECK(largest <= 24);
        CHECK(mean < 3.0);
    }
}

TEST_CASE("a caller's buffer is filled in place, or reported too small with the size needed")
{
    const auto file = Fixture("gradient_420.jpg");
    std::vector<EFI_GRAPHICS_OUTPUT_BLT_PIXEL> mine(112 * 80 - 1);
    Decoded small;
    small.buffer = {mine.data(), mine.size() * 4};
    Decode(DecodeJpegImage, file, small);
    CHECK(small.status == EFI_BUFFER_TOO_SMALL);
    CHECK(small.buffer.size == 112 * 80 * 4);

    mine.resize(112 * 80);
    Decoded decoded;
    decoded.buffer = {mine.data(), mine.size() * 4};
    Decode(DecodeJpegImage, file, decoded);
    REQUIRE(decoded.status == EFI_SUCCESS);
    CHECK(decoded.buffer.pixels == mine.data());
    CHECK(CompareWith(decoded, Fixture("gradient.rgb")).second < 3.0);
    small.buffer.pixels = decoded.buffer.pixels = nullptr;
}

TEST_CASE("damaged and unsupported pictures are refused and leave nothing allocated")
{
    const auto bmp = Fixture("gradient.bmp");
    const auto jpeg = Fixture("gradient_420.jpg");
    const auto patched = [](std::vector<uint8_t> file, size_t offset, std::vector<uint8_t> bytes) {
        std::copy(bytes.begin(), bytes.end(), file.begin() + static_cast<ptrdiff_t>(offset));
        return file;
    };
    const auto cut = [](std::vector<uint8_t> file, size_t size) {
        file.resize(size);
        return file;
    };
    constexpr uint8_t frameMarker[] = {0xFF, 0xC0};
    const auto sof = static_cast<size_t>(
        std::search(jpeg.begin(), jpeg.end(), std::begin(frameMarker), std::end(frameMarker)) - jpeg.begin());
    struct Case {
        const char* what;
        Decoder decoder;
        std::vector<uint8_t> file;
    };
    const Case cases[] = {
        {"top-down BMP", DecodeBmpImage, patched(bmp, 22, {0xB5, 0xFF, 0xFF, 0xFF})},
        {"compressed BMP", DecodeBmpImage, patched(bmp, 30, {1})},
        {"BMP of 16 bits", DecodeBmpImage, patched(bmp, 28, {16})},
        {"BMP without width", DecodeBmpImage, patched(bmp, 18, {0, 0, 0, 0})},
        {"BMP cut short", DecodeBmpImage, cut(bmp, bmp.size() - 1)},
        {"BMP header cut short", DecodeBmpImage, cut(bmp, 40)},
        {"BMP data past the file", DecodeBmpImage, patched(bmp, 10, {0xFF, 0xFF, 0xFF, 0x7F})},
        {"palette past the file", DecodeBmpImage, cut(Fixture("palette8.bmp"), 1100)},
        {"progressive JPEG", DecodeJpegImage, Fixture("gradient_progressive.jpg")},
        {"JPEG of one component", DecodeJpegImage, Fixture("grey.jpg")},
        {"JPEG cut in its scan", DecodeJpegImage, cut(jpeg, jpeg.size() / 2)},
        {"JPEG cut before its scan", DecodeJpegImage, cut(jpeg, sof + 10)},
        {"JPEG sampled 2x1", DecodeJpegImage, patched(jpeg, sof + 11, {0x21})},
        {"JPEG with a zero height", DecodeJpegImage, patched(jpeg, sof + 5, {0, 0})},
        {"not a picture", DecodeJpegImage, {0xFF, 0xD8, 0xFF, 0x00}},
    };
    for (const Case& each : cases) {
        CAPTURE(each.what);
        const size_t blocks = sim::PoolBlockCount();
        Decoded decoded;
        Decode(each.decoder, each.file, decoded);
        CHECK(decoded.status == EFI_UNSUPPORTED);
        CHECK(decoded.buffer.pixels == nullptr);
        CHECK(sim::PoolBlockCount() == blocks);
    }
}

TEST_CASE("the shared JPEG steps")
{
    CHECK(ConvertYCbCrToRgb(128, 0, 0) == 0x808080);
    CHECK((ConvertYCbCrToRgb(255, 0, 127) >> 16) == 0xFFu);
    CHECK(ConvertYCbCrToRgb(-40, 0, 0) == 0);

    int16_t values[8] = {8, 0, 0, 0, 0, 0, 0, 0};
    InverseDct8(values, 1);
    CHECK(std::all_of(std::begin(values), std::end(values), [&](int16_t v) { return v == values[0]; }));
    int16_t strided[64] = {};
    strided[0] = 800;
    InverseDct8(strided, 8);
    for (size_t i = 0; i < 64; ++i)
        CHECK(strided[i] == int16_t(i % 8 == 0 ? strided[0] : 0));

    // Two codes of length 2, one of length 3: 00, 01, 100.
    std::vector<uint8_t> table(1 + 16);
    table[2] = 2;
    table[3] = 1;
    table.insert(table.end(), {0xA, 0xB, 0xC});
    JPEG_HUFFMAN_TABLE expanded{};
    CHECK(BuildJpegHuffmanTable(expanded, table) == 9u);
    CHECK(expanded[2].Length == 3);
    CHECK(expanded[2].Code == 0b100);
    CHECK(expanded[2].Symbol == 0xC);
    CHECK(expanded[3].Length == JpegHuffmanEndLength);
    // Three codes of length 1 cannot be.
    table[2] = 0, table[1] = 3;
    CHECK(!BuildJpegHuffmanTable(expanded, table));
    CHECK(!BuildJpegHuffmanTable(expanded, std::span{table}.first(10)));
}
