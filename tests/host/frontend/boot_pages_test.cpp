// The start page keeps its buttons in the order that NVRAM holds, the Boot Menu's rows skip the entries it leaves
// out, and a boot option's first device path node picks its icon.
#include "frontend/boot_pages.h"
#include "frontend/confirm_actions.h"
#include "frontend/dialogs/message_box.h"
#include "frontend/page_display.h"
#include "tests/firmware/display.h"
#include "tests/firmware/keyboard.h"
#include "tests/firmware/machine.h"
#include "tests/firmware/nvram.h"
#include "tests/host/support/load_options.h"
#include "tests/host/support/pictures.h"
#include "tests/host/support/setup_session.h"
#include "tests/host/support/test.h"
#include "toolkit/widgets/setup_item_widget.h"

#include <vector>

using namespace fixture;

namespace {

// The cases seed and read back FPLayoutOrder under this GUID, so it has to equal the one that the
// start page uses; otherwise no seeded order would reach the page.
constexpr EFI_GUID StartOrderGuid = "4DB88A62-6721-47A0-9082-280B00323594"_guid;

// Reads the order from the built page's tree and not from StartPageOrder, so it tells what is
// shown. It needs BuildStartPage to have run first.
std::vector<uint16_t> ButtonRows()
{
    std::vector<uint16_t> rows;
    REQUIRE(StartPageRoot);
    PAGE_NODE* panel = FindPageNode(StartPageRoot, 258);
    REQUIRE(panel);
    // Own ids 45 to 49 are the table's rows 5 to 9.
    for (PAGE_NODE* button = FirstChild(panel); button; button = button->next)
        rows.push_back(static_cast<uint16_t>(button->ownId - 40));
    return rows;
}

// Lays the values out as the variable holds them, low byte first: {9, 8} becomes 09 00 08 00.
std::vector<uint8_t> Bytes16(std::vector<uint16_t> values)
{
    std::vector<uint8_t> bytes;
    for (const uint16_t value : values) {
        bytes.push_back(static_cast<uint8_t>(value));
        bytes.push_back(static_cast<uint8_t>(value >> 8));
    }
    return bytes;
}

} // namespace

// A refused order is not repaired entry by entry: the page falls back to the whole table order,
// and saving then replaces the bad variable. After {9, 9, 7, 6, 5} both the page and NVRAM hold 5,
// 6, 7, 8, 9.
TEST_CASE("the start page takes a stored order only when it names each button once, and saves it back")
{
    struct Case {
        std::vector<uint8_t> stored;
        std::vector<uint16_t> shown;
    };
    const std::vector<uint16_t> table{5, 6, 7, 8, 9};
    const Case cases[] = {
        {Bytes16({9, 8, 7, 6, 5}), {9, 8, 7, 6, 5}},
        {Bytes16({6, 5, 9, 7, 8}), {6, 5, 9, 7, 8}},
        {Bytes16({3, 8, 7, 6, 5}), table},      // a row that is no button
        {Bytes16({9, 9, 7, 6, 5}), table},      // a button twice
        {Bytes16({9, 8, 7, 6}), table},         // too short
        {Bytes16({9, 8, 7, 6, 5, 4}), table},   // too long
        {{9, 0, 8, 0, 7, 0, 6, 0, 5}, table},   // an odd size
        {Bytes16({0xFFFF, 8, 7, 6, 5}), table}, // past the table
    };
    for (const Case& each : cases) {
        CAPTURE(each.stored.size());
        SeedVariable(u"FPLayoutOrder", StartOrderGuid, each.stored);
        // Drops any order still in memory, so that what the page shows comes from the variable
        // just seeded.
        FreePoolAndNull(StartPageOrder);
        BuildStartPage();
        CHECK(ButtonRows() == each.shown);
        CHECK(StartButtonCount == 5);
        // Saving also gives up the order in memory, which the null check confirms; the next build
        // has to load it again.
        SaveStartPageOrder();
        CHECK(!StartPageOrder);
        const auto* saved = sim::FindVariable(u"FPLayoutOrder", StartOrderGuid);
        REQUIRE(saved);
        CHECK(saved->data == Bytes16(each.shown));
        // Non-volatile (1), boot service access (2) and runtime access (4) together.
        CHECK(saved->attributes == 7);
    }
}

TEST_CASE("a Boot Menu row stands for the entry it names, past the entries left out")
{
    struct Case {
        std::vector<uint16_t> leftOut;
        std::vector<size_t> entries; // of rows 0, 1, 2
    };
    // With entries 1 and 3 left out, row 0 is entry 0, row 1 steps over entry 1 to entry 2, and
    // row 2 steps over entry 3 to entry 4.
    const Case cases[] = {
        {{}, {0, 1, 2}}, {{0}, {1, 2, 3}}, {{1, 3}, {0, 2, 4}}, {{0, 1}, {2, 3, 4}}, {{2}, {0, 1, 3}},
    };
    for (const Case& each : cases) {
        for (size_t row = 0; row < each.entries.size(); ++row) {
            CAPTURE(row);
            CHECK(BootMenuRowToEntry(row, each.leftOut) == each.entries[row]);
        }
    }
}

TEST_CASE("the first node of a boot option's path picks its icon, and anything else is a disk")
{
    struct Case {
        std::vector<uint8_t> path;
        BootDeviceIcon icon;
    };
    // The node that ends a device path: type 0x7F, subtype 0xFF and a length of 4, low byte first.
    const std::vector<uint8_t> end{0x7F, 0xFF, 4, 0};
    // Builds a whole BIOS boot specification node of eight bytes, with the device type in bytes 4
    // and 5, and closes the path. The type is a parameter because 0x85, which is 5 with the top
    // bit set, has to be read as 5 too.
    auto bbs = [&](uint8_t type, uint8_t bbsType) {
        std::vector<uint8_t> path{type, 1, 8, 0, bbsType, 0, 0, 0};
        path.insert(path.end(), end.begin(), end.end());
        return path;
    };
    std::vector<uint8_t> cdrom{4, 2, 24, 0};
    // Zeros fill the node up to the 24 bytes that its header declares; a node shorter than its
    // declared length counts as a disk, as the case with 200 shows.
    cdrom.resize(24);
    cdrom.insert(cdrom.end(), end.begin(), end.end());
    std::vector<uint8_t> hardDrive{4, 1, 42, 0};
    hardDrive.resize(42);
    hardDrive.insert(hardDrive.end(), end.begin(), end.end());
    const Case cases[] =
        {
            {bbs(5, 1), IconFloppy},     {bbs(5, 2), IconHardDisk},      {bbs(5, 3), IconOptical},
            {bbs(5, 4), IconHardDisk},   {bbs(5, 5), IconUsb},           {bbs(5, 6), IconHardDisk},
            {bbs(0x85, 3), IconOptical}, {cdrom, IconOptical},           {hardDrive, IconHardDisk},
            {end, IconHardDisk},         {{4, 2, 200, 0}, IconHardDisk}, // a node longer than its bytes
            {{}, IconHardDisk},
        };
    for (const Case& each : cases) {
        CAPTURE(each.path.size());
        CHECK(BootDeviceIconOfPath({each.path.data(), each.path.size()}) == each.icon);
    }
    // A number that no option has.
    CHECK(GetBootDeviceIcon(0x1234) == IconHardDisk);
}

namespace {

// The start page as code 16 leaves it: its five buttons lie side by side, each whole within their row.
void CheckStartPageAt(uint32_t width, uint32_t height)
{
    // The only mode on offer, set before setup starts, so that setup can come up in no other size.
    sim::SetDisplayModes({{width, height}});
    EnterSetup();
    REQUIRE(sim::Screen().width == width);
    REQUIRE(RunConfirmCode(ConfirmExitToStartCode, true) == EFI_SUCCESS);
    // The page slides in, so the rectangles are measured only after the slide's time has run.
    sim::RunFor(PageSlideMs);
    REQUIRE(ShownPage == StartPageRoot);
    PAGE_NODE* panel = FindPageNode(StartPageRoot, 258);
    REQUIRE(panel);
    REQUIRE(panel->widget);
    const gfx::Rect row = panel->widget->GetWidget()->GetScreenRect();
    // Starts at the row's left edge and moves to each button's right edge. One comparison
    // therefore keeps the first button inside the row and every later one clear of its neighbour,
    // and the last value is checked against the row's right edge.
    float right = row.left;
    size_t buttons = 0;
    for (PAGE_NODE* button = FirstChild(panel); button; button = button->next, ++buttons) {
        REQUIRE(button->widget);
        const gfx::Rect box = button->widget->GetWidget()->GetScreenRect();
        CHECK(box.top == row.top);
        CHECK(box.bottom <= row.bottom);
        CHECK(box.left >= right);
        right = box.right;
    }
    CHECK(buttons == 5);
    CHECK(right <= row.right);
}

} // namespace

TEST_CASE("the start page shows its five buttons side by side within their row, and the arrows walk along it")
{
    CheckStartPageAt(1024, 768);
    CHECK(MatchesReference("frontend/start_page"));
    const CWidget* first = CSetupItemWidget::FocusManager()->FocusedWidget();
    Press(SCAN_RIGHT);
    CHECK(CSetupItemWidget::FocusManager()->FocusedWidget() != first);
}

TEST_CASE("the start page's buttons fit their row on a display of 1024 x 600")
{
    CheckStartPageAt(1024, 600);
}

TEST_CASE("the start page's buttons fit their row on a display of 1920 x 1080")
{
    CheckStartPageAt(1920, 1080);
}
