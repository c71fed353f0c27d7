// The road from the board's boot manager through the POST flow to the boot options, on the simulated firmware.
#include "board/drivers/image_resources.h"
#include "common/services.h"
#include "engine/boot/boot_launch.h"
#include "engine/boot/boot_options.h"
#include "engine/post/boot_flow.h"
#include "engine/post/post_state.h"
#include "engine/text/text_screen.h"
#include "protocols/post_manager.h"
#include "tests/firmware/clock.h"
#include "tests/firmware/hardware.h"
#include "tests/firmware/keyboard.h"
#include "tests/firmware/machine.h"
#include "tests/firmware/processor.h"
#include "tests/firmware/text_console.h"
#include "tests/host/support/load_options.h"
#include "tests/host/support/test.h"

using namespace fixture;

namespace {

void SeedTimeout(uint16_t seconds)
{
    SeedVariable(u"Timeout", EFI_GLOBAL_VARIABLE, {static_cast<uint8_t>(seconds), static_cast<uint8_t>(seconds >> 8)});
}

bool Started(size_t count)
{
    return StartedOptions().size() >= count;
}

} // namespace

TEST_CASE("BootNext goes first and is used up, then BootOrder is tried in turn")
{
    SeedTimeout(0);
    AddBootOption(1);
    AddBootOption(2);
    AddBootOption(3);
    SeedOrder(u"BootOrder", {3, 1});
    SeedVariable(u"BootNext", EFI_GLOBAL_VARIABLE, {2, 0});
    sim::PowerOn();
    REQUIRE(sim::RunUntil([] { return Started(4); }));
    const auto started = StartedOptions();
    CHECK(std::vector(started.begin(), started.begin() + 4) == std::vector<uint16_t>{2, 3, 1, 2});
    CHECK(sim::FindVariable(u"BootNext", EFI_GLOBAL_VARIABLE) == nullptr);
    CHECK(sim::LogContains("Setup: POST manager installed"));
}

TEST_CASE("the stored order is put in shape: active options first, each once, the inactive ones last")
{
    SeedTimeout(0);
    AddBootOption(1);
    AddBootOption(2);
    AddBootOption(3, EFI_NOT_FOUND, 0);
    SeedOrder(u"BootOrder", {2, 2, 7});
    sim::PowerOn();
    REQUIRE(sim::RunUntil([] { return Started(2); }));
    CHECK(StoredOrder() == std::vector<uint16_t>{2, 1, 3});
    const auto started = StartedOptions();
    CHECK(std::ranges::count(started, 3) == 0);
    CHECK(std::vector(started.begin(), started.begin() + 2) == std::vector<uint16_t>{2, 1});
    CHECK(BootDisabledMarker == 0xFFFF);
}

TEST_CASE("an option that cannot be loaded or is refused gives way to the next")
{
    SeedTimeout(0);
    AddBootOption(1).loadStatus = EFI_NOT_FOUND;
    AddBootOption(2).loadStatus = EFI_ACCESS_DENIED;
    AddBootOption(3);
    SeedOrder(u"BootOrder", {1, 2, 3});
    sim::PowerOn();
    // The refused option is reported in a box, which waits for its answer.
    REQUIRE(sim::RunUntil([] { return sim::TextScreenContains(u"Secure Boot Violation"); }));
    // The POST key timer reads the keys too, so the box may need more than one.
    REQUIRE(sim::RunUntil([] {
        const bool started = std::ranges::count(StartedOptions(), 3) > 0;
        if (!started && sim::QueuedKeyCount() == 0)
            sim::PressKey(u'\r');
        return started;
    }));
    // With every option tried and none left to boot, the flow opens setup.
    REQUIRE(sim::RunUntil([] { return sim::LogContains("Setup: advanced mode shown"); }));
    CHECK(StartedOptions() == std::vector<uint16_t>{3});
    CHECK(sim::FindBootTarget(OptionPath(1))->starts == 0);
}

TEST_CASE("the image gets its optional data and BootCurrent, which is gone when it returns")
{
    SeedTimeout(0);
    const std::vector<uint8_t> path = OptionPath(4);
    SeedVariable(u"Boot0004", EFI_GLOBAL_VARIABLE, LoadOption(1, u"With data", path, std::vector<uint8_t>{9, 8, 7}));
    std::vector<uint8_t> seen;
    std::vector<uint8_t> current;
    sim::AddBootTarget(path, [&](EFI_LOADED_IMAGE_PROTOCOL& image) {
        const auto* data = static_cast<const uint8_t*>(image.LoadOptions);
        seen.assign(data, data + image.LoadOptionsSize);
        current = sim::FindVariable(u"BootCurrent", EFI_GLOBAL_VARIABLE)->data;
        return EFI_SUCCESS;
    });
    sim::PowerOn();
    REQUIRE(sim::RunUntil([] { return Started(1); }));
    CHECK(seen == std::vector<uint8_t>{9, 8, 7});
    CHECK(current == std::vector<uint8_t>{4, 0});
    CHECK(sim::FindVariable(u"BootCurrent", EFI_GLOBAL_VARIABLE) == nullptr);
}

TEST_CASE("a boot entry starts with the boot-in-progress marker installed, which is gone when it returns")
{
    REQUIRE(sim::StartDriver() == EFI_SUCCESS);
    size_t marked = 0;
    AddBootOption(1).run = [&](EFI_LOADED_IMAGE_PROTOCOL&) {
        marked = LocateHandles(BOOT_IN_PROGRESS_PROTOCOL::Guid).size();
        return EFI_SUCCESS;
    };
    SeedOrder(u"BootOrder", {1});
    REQUIRE(BuildBootOptionList() == EFI_SUCCESS);
    CHECK(LaunchBootEntry(0) == EFI_SUCCESS);
    CHECK(marked == 1);
    CHECK(LocateHandles(BOOT_IN_PROGRESS_PROTOCOL::Guid).empty());
    CHECK(sim::FindVariable(u"BootCurrent", EFI_GLOBAL_VARIABLE) == nullptr);
}

TEST_CASE("without a timeout the flow writes 10 seconds and waits them out")
{
    sim::StartBoard();
    std::erase_if(sim::Variables(), [](const sim::Variable& each) { return each.name == u"Timeout"; });
    AddBootOption(1);
    sim::PowerOn();
    sim::RunFor(9'900);
    CHECK(StartedOptions().empty());
    CHECK(sim::FindVariable(u"Timeout", EFI_GLOBAL_VARIABLE)->data == std::vector<uint8_t>{10, 0});
    CHECK(POST_STATUS == PostPhase::PostDone);
    REQUIRE(sim::RunUntil([] { return Started(1); }, 500));
}

TEST_CASE("a timeout of all ones waits for a key")
{
    SeedTimeout(0xFFFF);
    AddBootOption(1);
    sim::PowerOn();
    sim::RunFor(60'000);
    CHECK(StartedOptions().empty());
    sim::Tap(SCAN_DELETE);
    REQUIRE(sim::RunUntil([] { return sim::LogContains("Setup: advanced mode shown"); }));
    CHECK(StartedOptions().empty());
    // Leaving setup without a change, once the question is answered, boots on.
    sim::Tap(SCAN_ESC);
    sim::RunFor(300);
    sim::Tap(u'\r');
    REQUIRE(sim::RunUntil([] { return Started(1); }));
}

TEST_CASE("Delete, F2 and '.' ask for setup, with a modifier they do not")
{
    SeedTimeout(5);
    AddBootOption(1);
    sim::PowerOn();
    sim::RunFor(1'000);
    sim::Tap(SCAN_DELETE, EFI_LEFT_SHIFT_PRESSED);
    CHECK(!SetupEntryRequested);
    sim::Tap(u'.');
    REQUIRE(sim::RunUntil([] { return sim::LogContains("Setup: entering setup with POST status 4"); }));
    CHECK(POST_STATUS >= PostPhase::InSetup);
}

TEST_CASE("F8 asks for the boot menu, which the graphical setup opens")
{
    // The message shows on the text POST screen, not on the quiet-boot logo.
    sim::StartBoard();
    std::erase_if(sim::Variables(), [](const sim::Variable& each) { return each.name == u"TyvUxeSetup"; });
    SeedTimeout(0xFFFF);
    sim::PowerOn();
    sim::RunFor(500);
    sim::Tap(SCAN_F8);
    // The graphical setup takes the screen over from the message and shows the boot menu.
    REQUIRE(sim::RunUntil([] { return sim::LogContains("Setup: entering setup with POST status 6"); }));
    CHECK(POST_STATUS >= PostPhase::InSetup);
}

namespace {

// Shift+F1 stands for Boot0005. Boot0001 is first in the order, so only the key boots option 5.
void PressKeyOptionWith(bool optionChanged)
{
    SeedTimeout(0xFFFF);
    AddBootOption(1);
    AddBootOption(5);
    SeedOrder(u"BootOrder", {1, 5});
    const auto boot5 = sim::FindVariable(u"Boot0005", EFI_GLOBAL_VARIABLE)->data;
    uint32_t crc = 0;
    BootServices->CalculateCrc32(boot5.data(), boot5.size(), &crc);
    std::vector<uint8_t> key(14);
    const uint32_t keyData = 0x40000100; // one key, with shift
    std::memcpy(key.data(), &keyData, 4);
    std::memcpy(key.data() + 4, &crc, 4);
    key[8] = 5;
    key[10] = SCAN_F1;
    SeedVariable(u"Key0000", EFI_GLOBAL_VARIABLE, key);
    if (optionChanged)
        sim::FindVariable(u"Boot0005", EFI_GLOBAL_VARIABLE)->data.back() ^= 1;
    sim::PowerOn();
    sim::RunFor(500);
    sim::Tap(SCAN_F1, EFI_RIGHT_SHIFT_PRESSED);
}

} // namespace

TEST_CASE("a key option boots its Boot####")
{
    PressKeyOptionWith(false);
    REQUIRE(sim::RunUntil([] { return Started(1); }));
    CHECK(StartedOptions()[0] == 5);
}

TEST_CASE("a key option whose Boot#### changed since is ignored")
{
    PressKeyOptionWith(true);
    sim::RunFor(1'000);
    CHECK(StartedOptions().empty());
}

TEST_CASE("with request 5 and nothing to boot the flow says so, and again after each key")
{
    SeedTimeout(0);
    sim::StartBoard();
    BootFlowValue = 0;
    // "BootFlow" is volatile; the board's code leaves it before the flow runs.
    SeedVariable(u"BootFlow", BootFlowVendor, {5, 0, 0, 0}, 2);
    sim::PowerOn();
    REQUIRE(sim::RunUntil([] { return sim::TextScreenContains(u"No option to boot to."); }));
    sim::Tap(u'x');
    CHECK(sim::TextScreenContains(u"No option to boot to."));
    CHECK(StartedOptions().empty());
}

TEST_CASE("a short-form hard-drive option boots from the partition it names, and a whole disk boots its loader")
{
    SeedTimeout(0);
    const PCI_DEVICE_PATH pci{{HARDWARE_DEVICE_PATH, HW_PCI_DP, sizeof(PCI_DEVICE_PATH)}, 0, 0x1F};
    SATA_DEVICE_PATH sata{NodeHeader<SATA_DEVICE_PATH>(), 0, 0xFFFF, 0};
    HARDDRIVE_DEVICE_PATH partition{NodeHeader<HARDDRIVE_DEVICE_PATH>(), 1, 2048, 4096, {}, 2, SIGNATURE_TYPE_GUID};
    partition.Signature[0] = 0x5A;
    sim::AddDisk(sim::MakePath({BytesOf(pci), BytesOf(sata)}), false, false);
    const sim::Disk& volume =
        sim::AddDisk(sim::MakePath({BytesOf(pci), BytesOf(sata), BytesOf(partition)}), true, true);
    const auto loader = sim::JoinFile(volume.path, u"\\EFI\\velk\\loader.efi");
    sim::AddBootTarget(loader, [](EFI_LOADED_IMAGE_PROTOCOL&) { return EFI_NOT_FOUND; });
    const auto removable = sim::JoinFile(volume.path, u"\\EFI\\BOOT\\BOOTX64.EFI");
    sim::AddBootTarget(removable, [](EFI_LOADED_IMAGE_PROTOCOL&) { return EFI_NOT_FOUND; });

    const auto shortForm = sim::MakePath({BytesOf(partition), sim::FileNode(u"\\EFI\\velk\\loader.efi")});
    SeedVariable(u"Boot0001", EFI_GLOBAL_VARIABLE, LoadOption(1, u"Short form", shortForm));
    SeedVariable(u"Boot0002", EFI_GLOBAL_VARIABLE, LoadOption(1, u"Partition", volume.path));
    SeedOrder(u"BootOrder", {1, 2});
    sim::PowerOn();
    REQUIRE(sim::RunUntil([] { return sim::StartedImages().size() >= 2; }));
    CHECK(sim::StartedImages()[0] == loader);
    CHECK(sim::StartedImages()[1] == removable);
    // The option names a SATA disk of 64 MB, which its description says.
    CHECK(FindBootOption(2)->description == u"Partition (64MB) ");
}

TEST_CASE("a single boot boots BootNext and then ends the flow")
{
    SeedTimeout(0);
    sim::StartBoard();
    AddBootOption(1);
    AddBootOption(2);
    SeedOrder(u"BootOrder", {1, 2});
    SeedVariable(u"BootNext", EFI_GLOBAL_VARIABLE, {2, 0});
    SeedVariable(u"BootFlow", BootFlowVendor, {7, 0, 0, 0}, 2);
    sim::PowerOn();
    REQUIRE(sim::RunUntil([] { return sim::LogContains("Board: the POST flow returned"); }));
    CHECK(StartedOptions() == std::vector<uint16_t>{2});
    CHECK(sim::FindVariable(u"BootNext", EFI_GLOBAL_VARIABLE) == nullptr);
    CHECK(sim::FindVariable(u"BootFlow", BootFlowVendor)->data == std::vector<uint8_t>{0, 0, 0, 0});
}

namespace {

size_t PictureRequests = 0;
IMAGE_RESOURCE_PROTOCOL BoardPictures{};

} // namespace

TEST_CASE("with no timeout the road to the boot target reads no font and no picture of the graphical setup")
{
    SeedTimeout(0);
    REQUIRE(sim::StartDriver() == EFI_SUCCESS);
    // Every picture of the graphical setup comes through the board's image resources; count what is asked of them.
    IMAGE_RESOURCE_PROTOCOL& pictures = board::ImageResources();
    BoardPictures = pictures;
    pictures.OpenPackage = [](IMAGE_RESOURCE_PROTOCOL* self, const EFI_GUID* package) {
        ++PictureRequests;
        return BoardPictures.OpenPackage(self, package);
    };
    pictures.GetImage = [](IMAGE_RESOURCE_PROTOCOL* self, const EFI_GUID* package, uint16_t id, const void** data,
                           size_t* size) {
        ++PictureRequests;
        return BoardPictures.GetImage(self, package, id, data, size);
    };
    pictures.GetImageFrame = [](IMAGE_RESOURCE_PROTOCOL* self, const EFI_GUID* package, uint16_t id, uint32_t count,
                                uint32_t index, const void** data, size_t* size) {
        ++PictureRequests;
        return BoardPictures.GetImageFrame(self, package, id, count, index, data, size);
    };

    std::vector<EFI_GUID> readBeforeBoot;
    size_t picturesBeforeBoot = 0;
    AddBootOption(1).run = [&](EFI_LOADED_IMAGE_PROTOCOL&) {
        readBeforeBoot = sim::BoardVolume().reads;
        picturesBeforeBoot = PictureRequests;
        return EFI_SUCCESS;
    };
    SeedOrder(u"BootOrder", {1});
    sim::PowerOn();
    REQUIRE(sim::RunUntil([] { return Started(1); }));
    pictures = BoardPictures;

    // The driver's own setup data is read from the volume, so the record is kept; the POST's own logos, prompt and
    // fallback loader are the only other files it may ask for.
    CHECK(std::ranges::count(readBeforeBoot, sim::SetupDriverFile) > 0);
    const EFI_GUID postFiles[] = {
        sim::SetupDriverFile,
        "63819805-67BB-46EF-AA8D-1524A19A01E4"_guid,
        "7BB28B99-61BB-11D5-9A5D-0090273FC14D"_guid,
        "88EAB212-C64F-4DE0-B83C-0DBE614EEACC"_guid,
        "C57AD6B7-0515-40A8-9D21-551652854E37"_guid,
    };
    for (const EFI_GUID& file : readBeforeBoot)
        CHECK(std::ranges::count(postFiles, file) == 1);
    CHECK(picturesBeforeBoot == 0);
}

TEST_CASE("a boot-flow message is shown alone on the text screen until its time is up")
{
    REQUIRE(sim::StartDriver() == EFI_SUCCESS);
    sim::SetTextModes({{100, 31}});
    BOOT_FLOW_ENTRY row{0x1234, 0, 0, 0, 42, 3, false, true, false, false, false, nullptr};
    ShowBootFlowMessage(row);
    CHECK(TextScreen.columns == 100);
    CHECK(sim::TextScreenContains(u"Save configuration and exit?"));
    CHECK(!sim::TextScreenContains(u"Ok"));
    sim::RunFor(2500);
    CHECK(BootFlowMessageShown());
    sim::RunFor(1000);
    CHECK(!BootFlowMessageShown());

    // Without a time it stays, until the next message takes its place together with its timer.
    row.messageSeconds = 0;
    ShowBootFlowMessage(row);
    sim::RunFor(10'000);
    CHECK(BootFlowMessageShown());
    row.message = 47;
    row.messageSeconds = 1;
    ShowBootFlowMessage(row);
    CHECK(sim::TextScreenContains(u"Save configuration?"));
    CHECK(!sim::TextScreenContains(u"Save configuration and exit?"));
    sim::RunFor(1500);
    CHECK(!BootFlowMessageShown());
}
