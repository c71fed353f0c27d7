#include "common/services.h"
#include "frontend/dialogs/dialog_services.h"
#include "frontend/dialogs/message_box.h"
#include "frontend/files/volume_list.h"
#include "tests/firmware/file_systems.h"
#include "tests/host/dialogs/dialog_fixture.h"
#include "tests/host/support/test.h"

#include <vector>

namespace {

// Device paths of the kinds a board gives its volumes: a controller, then the bus, then the medium.
std::vector<uint8_t> PathOf(std::initializer_list<std::pair<uint8_t, uint8_t>> nodes)
{
    std::vector<uint8_t> path{HARDWARE_DEVICE_PATH, HW_PCI_DP, 6, 0, 0, 0x1D};
    for (auto [type, subType] : nodes) {
        const uint8_t length = type == MEDIA_DEVICE_PATH ? 24 : 8;
        std::vector<uint8_t> node(length, 0);
        node[0] = type;
        node[1] = subType;
        node[2] = length;
        path.insert(path.end(), node.begin(), node.end());
    }
    path.insert(path.end(), {END_DEVICE_PATH_TYPE, END_ENTIRE_DEVICE_PATH_SUBTYPE, 4, 0});
    return path;
}

const auto SataDisk = {std::pair<uint8_t, uint8_t>{MESSAGING_DEVICE_PATH, MSG_SATA_DP},
                       {MEDIA_DEVICE_PATH, MEDIA_HARDDRIVE_DP}};
const auto UsbStick = {std::pair<uint8_t, uint8_t>{MESSAGING_DEVICE_PATH, MSG_USB_DP},
                       {MEDIA_DEVICE_PATH, MEDIA_HARDDRIVE_DP}};
const auto UsbCdRom = {std::pair<uint8_t, uint8_t>{MESSAGING_DEVICE_PATH, MSG_USB_DP},
                       {MEDIA_DEVICE_PATH, MEDIA_CDROM_DP}};

std::u16string Text(const char16_t* text)
{
    return text ? std::u16string{text} : std::u16string{u"(null)"};
}

// The simulated board brings volumes of its own; the test's come after them.
struct Volumes : DialogFixture {
    uint64_t before = LocateHandles(EFI_SIMPLE_FILE_SYSTEM_PROTOCOL::Guid).size();
};

} // namespace

TEST_CASE("only volumes behind a USB node are marked, a USB CD-ROM is not, and paths end safely")
{
    const struct {
        std::vector<uint8_t> path;
        bool usb;
    } cases[] = {
        {PathOf(SataDisk), false},
        {PathOf(UsbStick), true},
        {PathOf({{MESSAGING_DEVICE_PATH, MSG_USB_DP}}), true},
        {PathOf(UsbCdRom), false},
        // A USB hub behind a SATA node is no USB device of this volume.
        {PathOf({{MESSAGING_DEVICE_PATH, MSG_SATA_DP}, {MESSAGING_DEVICE_PATH, MSG_USB_DP}}), false},
        {PathOf({}), false},
    };
    for (const auto& each : cases)
        CHECK(IsUsbDevicePath(reinterpret_cast<const EFI_DEVICE_PATH_PROTOCOL*>(each.path.data())) == each.usb);
    CHECK_FALSE(IsUsbDevicePath(nullptr));
    // A node of length 0 would walk in place for ever.
    std::vector<uint8_t> broken{MESSAGING_DEVICE_PATH, MSG_USB_DP, 0, 0};
    CHECK_FALSE(IsUsbDevicePath(reinterpret_cast<const EFI_DEVICE_PATH_PROTOCOL*>(broken.data())));
}

TEST_CASE("the list names each volume by its place, and the sized USB names count USB volumes only")
{
    Volumes screen;
    const uint64_t disk = screen.before;
    sim::AddFileSystem(u"DISK", true, PathOf(SataDisk));
    sim::FileSystemVolume& stick = sim::AddFileSystem(u"STICK", true, PathOf(UsbStick));
    stick.volumeSize = uint64_t{7634} << 20;
    sim::AddFileSystem(u"CD", true, PathOf(UsbCdRom));
    // A card reader without its card: its root does not open, and its sized names are its plain name.
    sim::AddFileSystem(u"READER", true, PathOf(UsbStick)).mediaPresent = false;

    REQUIRE(InitVolumeList() == EFI_SUCCESS);
    REQUIRE(VolumeList.Count == disk + 4);
    REQUIRE(VolumeList.UsbCount == 2);
    const std::u16string reader = std::u16string{u"fs"} + char16_t(u'0' + disk + 3) + u":\\";
    CHECK(Text(VolumeList.SizedNames[disk + 3]) == reader);
    CHECK(Text(VolumeList.UsbNames[1]) == reader);
    CHECK(Text(VolumeList.UsbSizedNames[1]) == reader);
    CHECK(VolumeList.IsUsb[disk] == 0);
    CHECK(VolumeList.IsUsb[disk + 1] == 1);
    CHECK(VolumeList.IsUsb[disk + 2] == 0);
    CHECK(VolumeList.UsbIndex[0] == disk + 1);
    const std::u16string n = std::u16string{u"fs"} + char16_t(u'0' + disk + 1) + u":\\";
    CHECK(Text(VolumeList.Names[disk + 1]) == n);
    CHECK(Text(VolumeList.UsbNames[0]) == n);
    CHECK(Text(VolumeList.SizedNames[disk + 1]) == n + u" [7634 MB]");
    CHECK(Text(VolumeList.UsbSizedNames[0]) == u"fs0:\\ [USB 7634 MB]");

    // A second fill lets go of the first one's arrays (the sanitizer sees a leak otherwise) and gives the same.
    REQUIRE(InitVolumeList() == EFI_SUCCESS);
    CHECK(VolumeList.UsbCount == 2);
    CHECK(FreeVolumeList() == 0);
    CHECK(VolumeList.Count == 0);
    CHECK(VolumeList.UsbCount == 0);
    CHECK(VolumeList.Names == nullptr);
}

TEST_CASE("volume numbers come from the part before the colon, and nothing else names a volume")
{
    const struct {
        const char16_t* name;
        uint64_t number;
    } cases[] = {
        {u"fs0:\\", 0},
        {u"fs12:\\a\\b.cap", 12},
        {u"  fs3:", UINT64_MAX}, // the letters are trimmed before the blanks are skipped
        {u"fs 4:\\x", 4},
        {u"ffss7:", 7},
        {u"sf7:", UINT64_MAX},
        {u"fs99999999999999999999:\\", UINT64_MAX},
        {u"fs:\\", UINT64_MAX},
        {u"fsx:\\", UINT64_MAX},
        {u"\\file.bmp", UINT64_MAX},
        {u":\\file.bmp", UINT64_MAX},
    };
    for (const auto& each : cases) {
        CAPTURE(ToUtf8(each.name));
        CHECK(SplitVolumePath(each.name) == each.number);
    }
    char16_t text[] = u"xxabcxx";
    TrimCharacter(text, u'x');
    CHECK(std::u16string{text} == u"abc");
    char16_t only[] = u"xxx";
    TrimCharacter(only, u'x');
    CHECK(std::u16string{only}.empty());
}

TEST_CASE("whole files read and write by name, a short or empty one counts as failed")
{
    Volumes screen;
    sim::FileSystemVolume& stick = sim::AddFileSystem(u"STICK", true, PathOf(UsbStick));
    stick.writable = true;
    stick.volumeSize = 1000;
    stick.files[u"empty.bin"] = {};
    REQUIRE(InitVolumeList() == EFI_SUCCESS);
    const std::u16string volume = Text(VolumeList.UsbNames[0]);

    constexpr uint64_t mode = EFI_FILE_MODE_CREATE | EFI_FILE_MODE_READ | EFI_FILE_MODE_WRITE;
    EFI_FILE_PROTOCOL* file = OpenVolumeFile(VolumeList, (volume + u"data.bin").c_str(), mode);
    REQUIRE(file);
    const std::vector<uint8_t> data(600, 0x5A);
    uint64_t written = 99;
    CHECK(WriteWholeFile(file, data.data(), &written, data.size()) == data.size());
    CHECK(written == data.size());
    CHECK(WriteWholeFile(file, nullptr, &written, 4) == 0);
    CHECK(WriteWholeFile(file, data.data(), nullptr, 4) == 0);
    file->Close(file);

    file = OpenVolumeFile(VolumeList, (volume + u"data.bin").c_str(), EFI_FILE_MODE_READ);
    REQUIRE(file);
    uint8_t* read = nullptr;
    uint64_t size = 0;
    CHECK(ReadWholeFile(file, &read, &size, 0) == data.size());
    REQUIRE(read);
    CHECK(std::vector<uint8_t>(read, read + size) == data);
    FreePoolBuffer(read);
    file->Close(file);

    // The second file fits only in part: the write that the volume cut short is no success.
    file = OpenVolumeFile(VolumeList, (volume + u"more.bin").c_str(), mode);
    REQUIRE(file);
    CHECK(WriteWholeFile(file, data.data(), &written, data.size()) == 0);
    CHECK(written == 400);
    file->Close(file);

    file = OpenVolumeFile(VolumeList, (volume + u"empty.bin").c_str(), EFI_FILE_MODE_READ);
    REQUIRE(file);
    read = nullptr;
    CHECK(ReadWholeFile(file, &read, &size, 0) == 0);
    CHECK(read == nullptr);
    file->Close(file);

    // Names of no volume, of a missing file, and a root left open by any of them.
    CHECK(OpenVolumeFile(VolumeList, u"fs99:\\data.bin", EFI_FILE_MODE_READ) == nullptr);
    CHECK(OpenVolumeFile(VolumeList, (volume + u"missing.bin").c_str(), EFI_FILE_MODE_READ) == nullptr);
    CHECK(stick.openFiles == 0);
    FreeVolumeList();
}

TEST_CASE("a folder lists its folders and the files whose names hold either pattern anywhere")
{
    Volumes screen;
    sim::FileSystemVolume& stick = sim::AddFileSystem(u"STICK", true, PathOf(UsbStick));
    stick.files[u"profiles\\A.CAP"] = std::vector<uint8_t>(7, 1);
    stick.files[u"profiles\\readme.cap.txt"] = std::vector<uint8_t>(3, 1);
    stick.files[u"profiles\\old.Cap"] = {1};
    stick.files[u"profiles\\notes.txt"] = {1};
    stick.files[u"profiles\\board\\b.cap"] = {1};
    REQUIRE(InitVolumeList() == EFI_SUCCESS);
    const std::u16string folder = Text(VolumeList.UsbNames[0]) + u"profiles";

    DIRECTORY_LISTING* listing = ReadVolumeDirectory(VolumeList, folder.c_str(), u".cap", u".CAP");
    REQUIRE(listing);
    std::vector<std::u16string> names;
    for (uint64_t i = 0; i < listing->Count; ++i)
        names.push_back(Text(listing->Names[i]) + (listing->IsFolder[i] ? u"/" : u""));
    CHECK(names == std::vector<std::u16string>{u"../", u"A.CAP", u"board/", u"readme.cap.txt"});
    CHECK(listing->Sizes[1] == 7);
    CHECK(listing->Sizes[2] == 0);
    CHECK(listing->Sizes[3] == 3);
    FreeDirectoryListing(listing);
    CHECK(ReadVolumeDirectory(VolumeList, (folder + u"\\missing").c_str(), u".cap", u".CAP") == nullptr);
    CHECK(stick.openFiles == 0);
    FreeVolumeList();
}

TEST_CASE("the profile page is refused while no USB drive is plugged in, even with a disk's volume")
{
    Volumes screen;
    REQUIRE(StartDialogs() == EFI_SUCCESS);
    sim::AddFileSystem(u"DISK", true, PathOf(SataDisk));
    int boxes = 0;
    screen.steps = {[&] {
        ++boxes;
        Press(MessageBoxPage, MessageBoxOkId);
    }};
    CHECK(LaunchOcProfilePopup(nullptr) == EFI_LOAD_ERROR);
    CHECK(boxes == 1);
    CHECK(VolumeList.Count == 0);
}
