/*
 * Checks the picture side of the toolkit: decoders chosen by content, the file port and storage
 * files they can be read through, the image cache, and the cursor as drawn. Fixtures are read from
 * disk or damaged in memory, then decoded into a bitmap whose pixels are compared. JpegSegments
 * takes a JPEG apart and puts it together again, so that a test can change one table or header
 * field and leave the rest intact. The cache tests count the requests to a simulated image package
 * to show which pictures were fetched again.
 */
#include "board/drivers/image_resources.h"
#include "engine/post/jpeg_decoder.h"
#include "tests/firmware/file_systems.h"
#include "tests/firmware/image_resource.h"
#include "tests/firmware/pointer.h"
#include "tests/host/support/pictures.h"
#include "tests/host/support/test.h"
#include "tests/host/toolkit/scene.h"
#include "toolkit/file_port.h"
#include "toolkit/image_cache.h"
#include "toolkit/image_decoder_factory.h"
#include "toolkit/jpeg_decoder.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace {

// The paths used here are relative, so the tests have to run from the directory that holds tests.
// A file that cannot be opened fails the test at once instead of giving an empty picture.
std::vector<uint8_t> ReadPicture(const std::string& path)
{
    std::ifstream file{path, std::ios::binary};
    REQUIRE(file);
    return {std::istreambuf_iterator<char>{file}, {}};
}

std::vector<uint8_t> Fixture(const std::string& name)
{
    return ReadPicture("tests/host/toolkit/pictures/" + name);
}

// The decoder that the factory picks, and its result.
bool Decode(const std::vector<uint8_t>& data, gfx::Bitmap& bitmap, gfx::ImageFormat& format)
{
    gfx::MemoryStream stream{data};
    // The factory has to give a decoder even for unknown bytes; such data then fails in Decode.
    // The caller owns the decoder and deletes it.
    gfx::ImageDecoder* decoder = CreateImageDecoder(stream);
    REQUIRE(decoder);
    format = decoder->GetFormat();
    const bool decoded = decoder->Decode(stream, bitmap);
    delete decoder;
    return decoded;
}

// The segments of a JPEG file before its scan: marker and payload; the scan and what follows stay in `rest`.
struct JpegSegments {
    std::vector<std::pair<uint8_t, std::vector<uint8_t>>> segments;
    std::vector<uint8_t> rest;

    // Starts after the two bytes of the start marker. A segment is 0xFF, its marker and a length
    // with the high byte first, which counts its own two bytes but not the marker. For FF DD 00 04
    // 00 01 the length is 4, the payload 00 01, and the next segment starts 6 bytes on. The walk
    // ends at 0xDA, the start of scan. It expects a file whose segment lengths stay inside it.
    explicit JpegSegments(const std::vector<uint8_t>& file)
    {
        size_t at = 2;
        while (at + 4 <= file.size() && file[at + 1] != 0xDA) {
            const size_t length = size_t(file[at + 2]) << 8 | file[at + 3];
            segments.emplace_back(
                file[at + 1], std::vector<uint8_t>(file.begin() + long(at) + 4, file.begin() + long(at + 2 + length)));
            at += 2 + length;
        }
        rest.assign(file.begin() + long(at), file.end());
    }

    // The reverse of the constructor: lengths are worked out from the payloads, so a test may grow
    // or shrink them freely.
    std::vector<uint8_t> File() const
    {
        std::vector<uint8_t> file{0xFF, 0xD8};
        for (const auto& [marker, payload] : segments) {
            const size_t length = payload.size() + 2;
            file.insert(file.end(), {0xFF, marker, uint8_t(length >> 8), uint8_t(length)});
            file.insert(file.end(), payload.begin(), payload.end());
        }
        file.insert(file.end(), rest.begin(), rest.end());
        return file;
    }

    std::vector<uint8_t>& Payload(uint8_t marker, size_t nth = 0)
    {
        // nth counts down on segments of the wanted marker alone, because && skips the decrement
        // for others. With nth = 1 the first match is passed over and the second is taken. It is
        // captured by reference, so copies of the predicate share one count.
        const auto found = std::find_if(segments.begin(), segments.end(),
                                        [&](const auto& segment) { return segment.first == marker && nth-- == 0; });
        REQUIRE(found != segments.end());
        return found->second;
    }

    // All tables of one kind go into the first segment of that kind.
    void Merge(uint8_t marker)
    {
        // Needs at least one segment of the kind, as the search for more starts right after it.
        auto first = std::find_if(segments.begin(), segments.end(), [&](const auto& s) { return s.first == marker; });
        for (auto it = std::next(first); it != segments.end();) {
            if (it->first == marker) {
                // Works because each table in such a payload starts with its own id and has a
                // known size, so tables can simply follow one another. The iterator first stays
                // valid: the insertion changes its payload, not the list, and the erasures happen
                // behind it.
                first->second.insert(first->second.end(), it->second.begin(), it->second.end());
                it = segments.erase(it);
            } else {
                ++it;
            }
        }
    }
};

// Widens each char on its own, which is right for ASCII text such as the digits used here.
std::u16string Wide(std::string_view text)
{
    return {text.begin(), text.end()};
}

} // namespace

TEST_CASE("pictures are decoded by their content: JPEG, PNG with its alpha, and BMP")
{
    gfx::Bitmap bitmap;
    gfx::ImageFormat format{};
    REQUIRE(Decode(Fixture("small_420.jpg"), bitmap, format));
    CHECK(format == gfx::ImageFormat::Jpeg);
    // 17 by 9 is no multiple of the 16 by 16 blocks of 4:2:0, so the decoder has to cut off the
    // last column and row of blocks.
    CHECK(bitmap.Width() == 17);
    CHECK(bitmap.Height() == 9);
    // JPEG is lossy, so each colour channel may be off by up to 39.
    const auto near = [](gfx::Color a, gfx::Color b) {
        return std::abs(int(gfx::RedOf(a)) - int(gfx::RedOf(b))) < 40 &&
               std::abs(int(gfx::GreenOf(a)) - int(gfx::GreenOf(b))) < 40 &&
               std::abs(int(gfx::BlueOf(a)) - int(gfx::BlueOf(b))) < 40;
    };
    CHECK(near(bitmap.At(2, 4), 0xFFFF0078));
    CHECK(near(bitmap.At(14, 4), 0xFF00C878));

    // The engine's logo decoder shares the decoding steps, so both give the same pixels.
    for (const char* name : {"small_444.jpg", "small_420.jpg"}) {
        CAPTURE(name);
        const std::vector<uint8_t> file = Fixture(name);
        PictureBuffer buffer;
        uint32_t height = 0, width = 0;
        REQUIRE(DecodeJpegImage({file.data(), file.size()}, buffer, height, width) == EFI_SUCCESS);
        // Takes over the pixels that the decoder allocated, so they are freed even when a REQUIRE
        // below ends the test.
        const Owned<EFI_GRAPHICS_OUTPUT_BLT_PIXEL> pixels{buffer.pixels};
        REQUIRE(Decode(file, bitmap, format));
        int differ = 0;
        for (uint32_t y = 0; y < height; ++y)
            for (uint32_t x = 0; x < width; ++x) {
                // Rows follow each other without padding, so pixel x, y is at y * width + x. The
                // firmware's pixel has no alpha, hence the fixed 255 in the comparison.
                const EFI_GRAPHICS_OUTPUT_BLT_PIXEL p = pixels.get()[y * width + x];
                differ += bitmap.At(int32_t(x), int32_t(y)) != gfx::MakeColor(255, p.Red, p.Green, p.Blue);
            }
        CHECK(differ == 0);
    }

    REQUIRE(Decode(Fixture("half_alpha.png"), bitmap, format));
    CHECK(format == gfx::ImageFormat::Png);
    CHECK(bitmap.At(1, 1) == 0xFFFF0000);
    CHECK(gfx::AlphaOf(bitmap.At(6, 1)) == 128);

    REQUIRE(Decode(ReadPicture("tests/host/post/pictures/palette8.bmp"), bitmap, format));
    CHECK(format == gfx::ImageFormat::Bmp);
    CHECK(bitmap.Width() > 0);
}

TEST_CASE("damaged and unsupported pictures fail and leave the bitmap alone")
{
    std::vector<std::pair<std::string, std::vector<uint8_t>>> cases;
    cases.emplace_back("4:2:2", Fixture("small_422.jpg"));
    cases.emplace_back("progressive", ReadPicture("tests/host/post/pictures/gradient_progressive.jpg"));
    cases.emplace_back("one component", ReadPicture("tests/host/post/pictures/grey.jpg"));
    std::vector<uint8_t> cut = Fixture("small_420.jpg");
    cut.resize(cut.size() / 2);
    cases.emplace_back("cut off", cut);
    std::vector<uint8_t> restart = Fixture("small_420.jpg");
    const uint8_t dri[] = {0xFF, 0xDD, 0x00, 0x04, 0x00, 0x01};
    // Inserted right after the two-byte start marker. It announces a restart after every block,
    // which the unchanged scan does not contain.
    restart.insert(restart.begin() + 2, std::begin(dri), std::end(dri));
    cases.emplace_back("restart interval", restart);
    std::vector<uint8_t> noJfif = Fixture("small_420.jpg");
    noJfif[6] = 'X'; // the JFIF identifier of the first segment
    cases.emplace_back("no JFIF", noJfif);
    std::vector<uint8_t> png = Fixture("half_alpha.png");
    // The signature and the header chunk take 8 + 25 = 33 bytes, so the header is whole and the
    // cut falls in the start of the next chunk.
    png.resize(40);
    cases.emplace_back("cut PNG", png);
    cases.emplace_back("nothing known", std::vector<uint8_t>(64, 0x42));
    JpegSegments noChromaTable{Fixture("small_420.jpg")};
    noChromaTable.Payload(0xDB, 1)[0] = 2; // the second table gets an id that no component uses
    cases.emplace_back("a table missing", noChromaTable.File());
    JpegSegments noWidth{Fixture("small_420.jpg")};
    // The payload of the frame header starts with one byte of precision and two of height, so
    // bytes 3 and 4 are the width.
    noWidth.Payload(0xC0)[3] = noWidth.Payload(0xC0)[4] = 0;
    cases.emplace_back("width 0", noWidth.File());
    for (const auto& entry : cases) {
        const std::vector<uint8_t>& data = entry.second;
        CAPTURE(entry.first);
        gfx::Bitmap bitmap;
        // A small bitmap in a known colour stands in the way: a decoder that allocated or painted
        // before it found the fault would change its size or its pixels.
        REQUIRE(bitmap.Allocate(3, 3));
        bitmap.Erase(0xFF123456);
        gfx::ImageFormat format{};
        CHECK_FALSE(Decode(data, bitmap, format));
        CHECK(bitmap.Width() == 3);
        CHECK(bitmap.At(1, 1) == 0xFF123456);
    }
}

TEST_CASE("the file port serves the built-in font and files of the volumes by name")
{
    PORT_FILE* font = OpenPortFileForRead("DroidSans.ttf");
    REQUIRE(font);
    CHECK(OpenPortFileForRead("droidsans.ttf") == nullptr);
    const uint32_t size = PortFileSize(font);
    uint8_t buffer[16];
    REQUIRE(SeekPortFile(font, int32_t(size) - 5, 0) == EFI_SUCCESS);
    // Asking for 10 bytes when 5 are left gives 0 and not 5, and the position does not move: the
    // next read still gets those 5.
    CHECK(ReadPortFile(font, buffer, 10) == 0);
    CHECK(ReadPortFile(font, buffer, 5) == 5);
    REQUIRE(SeekPortFile(font, 50, 0) == EFI_SUCCESS);
    // Origin 1 counts from the current position: 50 + 100 = 150, and one byte read makes 151.
    // Origin 3 does not exist.
    REQUIRE(SeekPortFile(font, 100, 1) == EFI_SUCCESS);
    CHECK(ReadPortFile(font, buffer, 1) == 1);
    CHECK(font->position == 151);
    CHECK(SeekPortFile(font, 1, 2 + 1) == EFI_INVALID_PARAMETER);
    ClosePortFile(font);

    // Eleven volumes: the first is labelled "fs1", which must not take over the name of volume 1.
    std::vector<sim::FileSystemVolume*> volumes;
    for (int i = 0; i < 11; ++i)
        volumes.push_back(&sim::AddFileSystem(i == 0 ? u"fs1" : u"STICK" + Wide(std::to_string(i)), i != 3));
    volumes[2]->files[u"fonts\\a.ttf"] = {1, 2, 3};
    volumes[10]->files[u"pic.png"] = {4, 5};
    volumes[1]->files[u"only.bin"] = {9};
    // A name without a volume is looked for on all of them, so a.ttf is found on volume 2. fs10
    // must be read as ten and not as fs1 followed by a 0. fs11 is one past the last volume, and
    // plain.png fails for lack of the prefix.
    const struct {
        const char* name;
        std::vector<uint8_t> contents; // empty: not found
    } cases[] = {
        {"file://fonts\\a.ttf", {1, 2, 3}}, {"file://fs10:\\pic.png", {4, 5}}, {"FILE://fs1:\\only.bin", {9}},
        {"file://fs11:\\pic.png", {}},      {"file://missing.png", {}},        {"plain.png", {}},
    };
    for (const auto& c : cases) {
        CAPTURE(c.name);
        PORT_FILE* file = OpenPortFileForRead(c.name);
        if (c.contents.empty()) {
            CHECK(file == nullptr);
            continue;
        }
        REQUIRE(file);
        std::vector<uint8_t> read(c.contents.size());
        CHECK(ReadPortFile(file, read.data(), read.size()) == read.size());
        CHECK(read == c.contents);
        CHECK(ReadPortFile(file, read.data(), 1) == 0);
        ClosePortFile(file);
    }
    STORAGE_FILE* byLabel = OpenStorageFile("STICK10:\\pic.png", PORT_FILE_READ);
    REQUIRE(byLabel);
    CHECK(GetStorageFileSize(byLabel) == 2);
    // The file has 2 bytes, so position 5 is refused, while its very end, offset 0 from origin 2,
    // is allowed.
    CHECK(SetStorageFilePosition(byLabel, 5, 0) == EFI_NOT_FOUND);
    CHECK(SetStorageFilePosition(byLabel, 0, 2) == EFI_SUCCESS);
    CHECK(CloseStorageFile(byLabel) == EFI_SUCCESS);
    // Every handle has to be closed by now, including any opened during a search that found
    // nothing.
    for (const sim::FileSystemVolume* volume : volumes)
        CHECK(volume->openFiles == 0);
}

TEST_CASE("the image cache decodes each picture once and gives the fallback picture for what it cannot have")
{
    CImageCache* cache = CImageCache::GetInstance();
    CHECK(cache->Fallback() == nullptr); // no volume holds invalid.png yet
    // Has to come before the volume is added: with neither the picture nor a fallback, the answer
    // is null.
    CHECK(cache->GetByPath("file://nothing.png") == nullptr);

    sim::FileSystemVolume& volume = sim::AddFileSystem(u"SETUP");
    volume.files[u"invalid.png"] = Fixture("invalid.png");
    volume.files[u"a.png"] = Fixture("half_alpha.png");
    const gfx::Bitmap* first = cache->GetByPath("file://a.png");
    REQUIRE(first);
    // With the file gone, the same pointer can come from nowhere but the cache.
    volume.files.erase(u"a.png");
    CHECK(cache->GetByPath("file://a.png") == first);

    sim::InstallImageResource();
    sim::SetPackageFrame(2385, 15, Fixture("small_444.jpg"));
    sim::SetPackageFrame(2415, 0, Fixture("small_420.jpg"));
    sim::SetPackageImage(2560, Fixture("half_alpha.png"));
    sim::SetPackageImage(2384, Fixture("half_alpha.png"));
    const EFI_GUID& package = CImageCache::FrontEndPackage;
    // Image 2400 is 15 past 2385 and is therefore fetched as frame 15 of that run. 2415 starts the
    // next run with frame 0. 2384, just below the first run, and 2560 are fetched as plain images,
    // with no frame count.
    const gfx::Bitmap* frame = cache->GetByImageId(package, 1, 2400);
    REQUIRE(frame);
    CHECK(frame->Width() == 17);
    CHECK(cache->GetByImageId(package, 1, 2400) == frame);
    CHECK(cache->GetByImageId(package, 1, 2415) != nullptr);
    CHECK(cache->GetByImageId(package, 1, 2560) != nullptr);
    CHECK(cache->GetByImageId(package, 1, 2384) != nullptr);
    // Five calls but four requests: the second call for 2400 was answered from the cache.
    const std::vector<sim::ImageRequest> expected{{2400, 28, 15}, {2415, 28, 0}, {2560, 0, 0}, {2384, 0, 0}};
    REQUIRE(sim::ImageRequests().size() == expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        CHECK(sim::ImageRequests()[i].imageId == expected[i].imageId);
        CHECK(sim::ImageRequests()[i].frameCount == expected[i].frameCount);
        CHECK(sim::ImageRequests()[i].index == expected[i].index);
    }

    // Until the fallback decodes, a miss gives nothing; that first miss is not kept.
    const gfx::Bitmap* missing = cache->GetByImageId(package, 1, 2561);
    CHECK(missing == cache->Fallback());

    const EFI_GUID key = "0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0"_guid;
    const uint32_t pixels[4] = {0x00FF0000, 0x0000FF00, 0x000000FF, 0x00FFFFFF};
    // The size in bytes goes with the dimensions: 2 * 2 pixels of 4 bytes are 16, and the second
    // picture has 3 * 2 * 4 = 24.
    const gfx::Bitmap* made = cache->GetByMemory(pixels, sizeof(pixels), 2, 2, key);
    REQUIRE(made);
    CHECK(made->At(0, 0) == 0xFFFF0000); // raw pixels count as opaque
    // A second picture under the key leaves the first pointer valid (a widget may still show it) and shows the
    // new pixels and size through it.
    const uint32_t wider[6] = {0x000000FF, 0x0000FF00, 0x00FF0000, 0, 0, 0};
    const gfx::Bitmap* again = cache->GetByMemory(wider, sizeof(wider), 3, 2, key);
    REQUIRE(again != nullptr);
    CHECK(made->Width() == 3);
    CHECK(made->At(0, 0) == 0xFF0000FF);
    CHECK(again->At(2, 0) == 0xFFFF0000);
    // No pixels under a key already in use still gives the fallback, not the picture kept there.
    CHECK(cache->GetByMemory(nullptr, 0, 2, 2, key) == cache->Fallback());
}

TEST_CASE("the pointer cursor shows the board's arrow and follows the pointer")
{
    // The board's pictures have to be in place before the scene whose cursor shows them.
    REQUIRE(board::InstallImageResources() == EFI_SUCCESS);
    MakeScene();
    sim::MovePointer(500, 400);
    RunRounds(3);
    // Copies the 32 by 32 pixels from the pointer position on, since the arrow's picture has its
    // top left corner there.
    sim::Picture cursor{32, 32, {}};
    for (size_t y = 0; y < 32; ++y)
        for (size_t x = 0; x < 32; ++x)
            cursor.pixels.push_back(ScreenAt(500 + x, 400 + y));
    CHECK(MatchesReference("toolkit_cursor", cursor));
    CHECK(ScreenAt(525, 402) == 0xFF000000); // the page around the arrow
    CHECK(ScreenAt(503, 410) == 0xFFFFFFFF);
}

TEST_CASE("a JPEG is walked by its segment lengths, and its tables may share segments")
{
    const std::vector<uint8_t> original = Fixture("small_420.jpg");
    gfx::Bitmap expected;
    gfx::ImageFormat format{};
    REQUIRE(Decode(original, expected, format));

    JpegSegments merged{original};
    // Joins the quantization tables (0xDB) and then the Huffman tables (0xC4).
    merged.Merge(0xDB);
    merged.Merge(0xC4);
    // Proves that the merge had an effect; otherwise the variant could be the same as the
    // original.
    REQUIRE(merged.segments.size() == 4); // APP0, DQT, SOF0, DHT
    JpegSegments commented{original};
    // A comment whose bytes look like an end of image and a progressive frame.
    commented.segments.insert(commented.segments.begin() + 1,
                              {uint8_t(0xFE), std::vector<uint8_t>{'a', 0xFF, 0xD9, 0xFF, 0xC2, 0x00, 0x11, 'z'}});
    for (const auto& variant : {std::pair{"tables merged", merged.File()}, {"a comment", commented.File()}}) {
        const std::vector<uint8_t>& file = variant.second;
        CAPTURE(std::string_view{variant.first});
        gfx::Bitmap bitmap;
        REQUIRE(Decode(file, bitmap, format));
        REQUIRE(bitmap.Width() == expected.Width());
        REQUIRE(bitmap.Height() == expected.Height());
        int differ = 0;
        for (int32_t y = 0; y < bitmap.Height(); ++y)
            for (int32_t x = 0; x < bitmap.Width(); ++x)
                differ += bitmap.At(x, y) != expected.At(x, y);
        // Counted over the whole picture and checked once, so a mismatch gives one failure with
        // the number of wrong pixels.
        CHECK(differ == 0);
    }
}
