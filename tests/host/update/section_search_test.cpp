// The search for the update driver in a firmware image: volumes on 4 KiB steps, files, nested and compressed
// sections, and images whose sizes lie.
#include "common/services.h"
#include "tests/host/support/test.h"
#include "uefi/decompress.h"
#include "uefi/firmware_volume.h"
#include "update/volume/section_search.h"

#include <cstring>
#include <vector>

namespace {

using Blob = std::vector<uint8_t>;

constexpr EFI_GUID OtherFile = "0C6A2D0E-1B23-4C55-9A4E-7D8F00112233"_guid;
constexpr EFI_GUID UnknownEncoding = "5A5A1234-0000-4000-8000-00000000ABCD"_guid;

void Append(Blob& to, const Blob& bytes)
{
    to.insert(to.end(), bytes.begin(), bytes.end());
}

void Pad(Blob& bytes, size_t alignment, uint8_t fill = 0)
{
    while (bytes.size() % alignment)
        bytes.push_back(fill);
}

template <typename T>
void Put(Blob& bytes, size_t offset, T value)
{
    std::memcpy(bytes.data() + offset, &value, sizeof(value));
}

Blob Text(const char* text)
{
    return Blob(text, text + std::strlen(text));
}

Blob Section(uint8_t type, const Blob& body, bool extended = false)
{
    const size_t header = extended ? 8 : 4;
    Blob section(header);
    const auto size = static_cast<uint32_t>(header + body.size());
    Put<uint32_t>(section, 0, (extended ? 0xFFFFFFu : size) | uint32_t{type} << 24);
    if (extended)
        Put<uint32_t>(section, 4, size);
    Append(section, body);
    return section;
}

// Sections of a run lie on 4-byte steps.
Blob Run(std::initializer_list<Blob> sections)
{
    Blob run;
    for (const Blob& section : sections) {
        Pad(run, 4);
        Append(run, section);
    }
    return run;
}

Blob Compressed(uint8_t compression, uint32_t length, const Blob& data)
{
    Blob body(5);
    Put<uint32_t>(body, 0, length);
    body[4] = compression;
    Append(body, data);
    return Section(EFI_SECTION_COMPRESSION, body);
}

Blob Guided(const EFI_GUID& guid, const Blob& data)
{
    Blob body(20);
    std::memcpy(body.data(), &guid, sizeof(guid));
    Put<uint16_t>(body, 16, 4 + 20); // from the section's start
    Append(body, data);
    return Section(EFI_SECTION_GUID_DEFINED, body);
}

Blob File(const EFI_GUID& name, uint8_t type, const Blob& data, bool large = false)
{
    const size_t header = large ? 32 : 24;
    Blob file(header);
    std::memcpy(file.data(), &name, sizeof(name));
    file[18] = type;
    file[19] = large ? 1 : 0;
    const auto size = static_cast<uint32_t>(header + data.size());
    if (large)
        Put<uint32_t>(file, 24, size);
    else
        Put<uint32_t>(file, 20, size & 0xFFFFFF);
    file[23] = 0xF8;
    Append(file, data);
    return file;
}

// A volume with the standard 72-byte header and its files on 8-byte steps, erased bytes after them.
Blob Volume(std::initializer_list<Blob> files, size_t length = 4096)
{
    Blob volume(72);
    Put<uint64_t>(volume, 32, length);
    std::memcpy(volume.data() + 40, "_FVH", 4);
    Put<uint16_t>(volume, 48, 72);
    for (const Blob& file : files) {
        Pad(volume, 8, 0xFF);
        Append(volume, file);
    }
    volume.resize(length, 0xFF);
    return volume;
}

Blob DriverSection()
{
    return Section(EFI_SECTION_PE32, Text("MZ-the-driver"));
}

Blob FoundBytes(const void* section, uint32_t size)
{
    return {static_cast<const uint8_t*>(section), static_cast<const uint8_t*>(section) + size};
}

struct Search {
    EFI_STATUS status;
    const void* section = nullptr;
    uint32_t size = 0;
};

Search FindDriver(const Blob& image)
{
    Search search{};
    search.status = FindFfsSection(image.data(), image.size(), &UpdateDriverFileGuid, EFI_SECTION_PE32, &search.section,
                                   &search.size);
    return search;
}

bool Inside(const Blob& image, const void* pointer)
{
    const auto* byte = static_cast<const uint8_t*>(pointer);
    return byte >= image.data() && byte < image.data() + image.size();
}

// The firmware's own decompressor: the standard compression comes from the platform, and this one refuses it.
EFI_DECOMPRESS_PROTOCOL Decompressor{
    [](EFI_DECOMPRESS_PROTOCOL*, const void*, uint32_t, uint32_t*, uint32_t*) { return EFI_VOLUME_CORRUPTED; },
    [](EFI_DECOMPRESS_PROTOCOL*, const void*, uint32_t, void*, uint32_t, void*, uint32_t) {
        return EFI_VOLUME_CORRUPTED;
    },
};

void InstallDecompressor()
{
    REQUIRE(InstallProtocolOnNewHandle(EFI_DECOMPRESS_PROTOCOL::Guid, &Decompressor) == EFI_SUCCESS);
}

// A run of a raw section and the PE32 section "MZ-inner-drv", as the LZMA encoder packs it.
const Blob LzmaRun = {0x5d, 0x00, 0x00, 0x01, 0x00, 0x18, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x04, 0x00,
                      0x30, 0xcd, 0xcb, 0x0b, 0x34, 0x05, 0xe7, 0xab, 0x36, 0x78, 0xd7, 0x88, 0x4f, 0x93, 0xae, 0x02,
                      0xd4, 0x04, 0x12, 0xc1, 0x8e, 0x62, 0xe2, 0x21, 0x43, 0x31, 0xff, 0xfe, 0xf3, 0x30, 0x00};

} // namespace

TEST_CASE("the driver is found in the second volume, and a volume off the 4 KiB steps is not")
{
    Blob image = Volume({File(OtherFile, EFI_FV_FILETYPE_DRIVER, Run({DriverSection()}))});
    Append(image, Volume({File(UpdateDriverFileGuid, EFI_FV_FILETYPE_DRIVER,
                               Run({Section(EFI_SECTION_RAW, Text("first")), DriverSection()}))}));
    const Search found = FindDriver(image);
    REQUIRE(found.status == EFI_SUCCESS);
    CHECK(FoundBytes(found.section, found.size) == DriverSection());
    CHECK(Inside(image, found.section));

    const void* header = nullptr;
    CHECK(FindFfsFileInVolumes(image.data(), image.size(), UpdateDriverFileGuid, &header) == EFI_SUCCESS);
    CHECK(header == image.data() + 4096 + 72);

    Blob shifted(2048, 0);
    Append(shifted, Volume({File(UpdateDriverFileGuid, EFI_FV_FILETYPE_DRIVER, Run({DriverSection()}))}));
    CHECK(FindDriver(shifted).status == EFI_NOT_FOUND);
}

TEST_CASE("files that end a walk or hold no sections")
{
    // An erased file ends its volume's walk, even with the wanted file behind it.
    Blob erased = File(OtherFile, EFI_FV_FILETYPE_DRIVER, Run({Section(EFI_SECTION_RAW, Text("x"))}));
    erased[23] = 0xFF;
    CHECK(FindDriver(Volume({erased, File(UpdateDriverFileGuid, EFI_FV_FILETYPE_DRIVER, Run({DriverSection()}))}))
              .status == EFI_NOT_FOUND);
    // A raw file's bytes are not sections, however much they look like them.
    CHECK(FindDriver(Volume({File(UpdateDriverFileGuid, EFI_FV_FILETYPE_RAW, Run({DriverSection()}))})).status ==
          EFI_NOT_FOUND);
    CHECK(FindDriver(Volume({File(UpdateDriverFileGuid, EFI_FV_FILETYPE_FFS_PAD, Run({DriverSection()}))})).status ==
          EFI_NOT_FOUND);
}

TEST_CASE("a large file and an extended section are read at their own offsets")
{
    const Blob extended = Section(EFI_SECTION_PE32, Text("MZ-extended"), true);
    const Blob image = Volume({File(UpdateDriverFileGuid, EFI_FV_FILETYPE_DRIVER,
                                    Run({Section(EFI_SECTION_RAW, Text("raw"), true), extended}), true)});
    const Search found = FindDriver(image);
    REQUIRE(found.status == EFI_SUCCESS);
    CHECK(FoundBytes(found.section, found.size) == extended);
}

TEST_CASE("the driver inside an inner volume, and sections inside compression sections")
{
    InstallDecompressor();
    // An LZMA-compressed run inside an inner volume's file, inside a volume-image file.
    const Blob inner = Volume({File(UpdateDriverFileGuid, EFI_FV_FILETYPE_DRIVER, Run({Compressed(2, 24, LzmaRun)}))});
    const Blob image =
        Volume({File(OtherFile, EFI_FV_FILETYPE_FIRMWARE_VOLUME_IMAGE,
                     Run({Section(EFI_SECTION_RAW, Text("hdr")), Section(EFI_SECTION_FIRMWARE_VOLUME_IMAGE, inner)}))},
               8192);
    const Search found = FindDriver(image);
    REQUIRE(found.status == EFI_SUCCESS);
    CHECK(FoundBytes(found.section, found.size) == Section(EFI_SECTION_PE32, Text("MZ-inner-drv")));
    CHECK_FALSE(Inside(image, found.section));

    // Type 0 is searched where it lies.
    const Blob plain =
        Volume({File(UpdateDriverFileGuid, EFI_FV_FILETYPE_DRIVER, Run({Compressed(0, 17, DriverSection())}))});
    const Search direct = FindDriver(plain);
    REQUIRE(direct.status == EFI_SUCCESS);
    CHECK(Inside(plain, direct.section));
    CHECK(FoundBytes(direct.section, direct.size) == DriverSection());

    // The platform's decompressor refusing its data ends that section's search with its status.
    const Blob standard = Compressed(1, 17, Text("not really compressed"));
    const void* section = nullptr;
    uint32_t size = 0;
    CHECK(DecompressSection(standard.data(), static_cast<uint32_t>(standard.size()), EFI_SECTION_PE32, &section,
                            &size) == EFI_VOLUME_CORRUPTED);
    // A damaged or cut-off LZMA stream is refused, and the search goes on past it.
    Blob damaged = LzmaRun;
    damaged.resize(30);
    CHECK(DecompressSection(Compressed(2, 24, damaged).data(), static_cast<uint32_t>(9 + damaged.size()),
                            EFI_SECTION_PE32, &section, &size) != EFI_SUCCESS);
    CHECK(DecompressSection(Compressed(2, 24, Text("short")).data(), 14, EFI_SECTION_PE32, &section, &size) ==
          EFI_INVALID_PARAMETER);
    const Blob after = Volume(
        {File(UpdateDriverFileGuid, EFI_FV_FILETYPE_DRIVER, Run({Compressed(2, 24, damaged), DriverSection()}))});
    CHECK(FindDriver(after).status == EFI_SUCCESS);
}

TEST_CASE("without the firmware's decompressor no compression section opens")
{
    const Blob image =
        Volume({File(UpdateDriverFileGuid, EFI_FV_FILETYPE_DRIVER, Run({Compressed(0, 17, DriverSection())}))});
    CHECK(FindDriver(image).status == EFI_NOT_FOUND);
}

TEST_CASE("an encoded section is opened only by an extraction protocol the search knows")
{
    static Blob Extracted;
    static int Calls;
    static EFI_GUIDED_SECTION_EXTRACTION_PROTOCOL Extraction{
        [](EFI_GUIDED_SECTION_EXTRACTION_PROTOCOL*, const void*, void** output, size_t* size, uint32_t* status) {
            ++Calls;
            Extracted = Run({Section(EFI_SECTION_PE32, Text("MZ-extracted"))});
            *output = Extracted.data();
            *size = Extracted.size();
            *status = 0;
            return EFI_SUCCESS;
        },
        nullptr,
    };
    // Installed under an encoding the search does not know, it is never called.
    REQUIRE(InstallProtocolOnNewHandle(UnknownEncoding, &Extraction) == EFI_SUCCESS);
    const Blob unknown = Volume({File(UpdateDriverFileGuid, EFI_FV_FILETYPE_DRIVER,
                                      Run({Guided(UnknownEncoding, Text("secret")), DriverSection()}))});
    Search found = FindDriver(unknown);
    REQUIRE(found.status == EFI_SUCCESS);
    CHECK(FoundBytes(found.section, found.size) == DriverSection());
    CHECK(Extracted.empty());

    // A known encoding without its protocol is passed over too; with it, its answer is final.
    const Blob lzma = Volume({File(UpdateDriverFileGuid, EFI_FV_FILETYPE_DRIVER,
                                   Run({Guided(LzmaCustomDecompressGuid, Text("packed")), DriverSection()}))});
    found = FindDriver(lzma);
    CHECK(FoundBytes(found.section, found.size) == DriverSection());
    REQUIRE(InstallProtocolOnNewHandle(LzmaCustomDecompressGuid, &Extraction) == EFI_SUCCESS);

    // A known encoding whose header is cut short, or whose data would start past its end, is never handed over.
    Blob cut = Guided(LzmaCustomDecompressGuid, {});
    cut.resize(4 + 18);
    Put<uint32_t>(cut, 0, uint32_t{4 + 18} | uint32_t{EFI_SECTION_GUID_DEFINED} << 24);
    Blob pastEnd = Guided(LzmaCustomDecompressGuid, Text("packed"));
    Put<uint16_t>(pastEnd, 4 + 16, 400);
    for (const Blob& lying : {cut, pastEnd}) {
        const Blob image = Volume({File(UpdateDriverFileGuid, EFI_FV_FILETYPE_DRIVER, Run({lying, DriverSection()}))});
        found = FindDriver(image);
        REQUIRE(found.status == EFI_SUCCESS);
        CHECK(FoundBytes(found.section, found.size) == DriverSection());
    }
    CHECK(Calls == 0);

    found = FindDriver(lzma);
    REQUIRE(found.status == EFI_SUCCESS);
    CHECK(FoundBytes(found.section, found.size) == Section(EFI_SECTION_PE32, Text("MZ-extracted")));
    CHECK(Calls == 1);
}

TEST_CASE("sizes that lie are refused without reading past the image or looping")
{
    const Blob good = Volume({File(UpdateDriverFileGuid, EFI_FV_FILETYPE_DRIVER, Run({DriverSection()}))});
    struct Case {
        const char* what;
        size_t offset;
        uint32_t value;
        size_t width;
    };
    const Case cases[] = {
        {"a volume longer than the image", 32, 8192, 4},     {"a volume shorter than its header", 32, 40, 4},
        {"a header longer than its volume", 48, 8000, 2},    {"an extended header past the volume", 52, 4090, 2},
        {"a file longer than its volume", 72 + 20, 5000, 3}, {"a file shorter than its header", 72 + 20, 8, 3},
        {"a section of size 0", 72 + 24, 0x10000000, 4},     {"a section past its file", 72 + 24, 0x10000400, 4},
    };
    for (const Case& lie : cases) {
        CAPTURE(lie.what);
        Blob image = good;
        std::memcpy(image.data() + lie.offset, &lie.value, lie.width);
        CHECK(FindDriver(image).status == EFI_NOT_FOUND);
    }
    // Any cut of a good image fails cleanly.
    for (size_t length : {size_t{0}, size_t{43}, size_t{100}, good.size() - 1}) {
        CAPTURE(length);
        const void* section = nullptr;
        uint32_t size = 0;
        CHECK(FindFfsSection(good.data(), length, &UpdateDriverFileGuid, EFI_SECTION_PE32, &section, &size) ==
              EFI_NOT_FOUND);
    }
}

TEST_CASE("volumes nested without end are given up")
{
    Blob volume = Volume({File(UpdateDriverFileGuid, EFI_FV_FILETYPE_DRIVER, Run({DriverSection()}))}, 4096);
    for (int level = 0; level < 40; ++level) {
        const Blob section = Section(EFI_SECTION_FIRMWARE_VOLUME_IMAGE, volume);
        volume = Volume({File(OtherFile, EFI_FV_FILETYPE_FIRMWARE_VOLUME_IMAGE, section)},
                        (72 + 24 + section.size() + 4095) / 4096 * 4096);
    }
    CHECK(FindDriver(volume).status == EFI_NOT_FOUND);
}
