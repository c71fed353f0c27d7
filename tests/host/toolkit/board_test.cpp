/*
 * Checks three things the board supplies on the simulated machine: the tablet pointer, the
 * reordered display modes and the font in its volume. Raw reports go in through TakeTabletReport
 * and come out of the pointer protocol scaled to the area, with button changes kept until they are
 * read. The mode test works on the simulated graphics output, while the font test starts the whole
 * board before it reads the volume.
 */
#include "board/drivers/display_modes.h"
#include "board/drivers/pointer_service.h"
#include "board/platform/wrapped_service.h"
#include "common/firmware_files.h"
#include "common/services.h"
#include "tests/firmware/display.h"
#include "tests/firmware/machine.h"
#include "tests/host/support/test.h"
#include "toolkit/graphics/typeface.h"

TEST_CASE("the board's pointer service maps the tablet's range onto the pointer area")
{
    REQUIRE(board::InstallPointerService() == EFI_SUCCESS);
    auto* pointer = LocateProtocol<POINTER_SERVICE_PROTOCOL>();
    REQUIRE(pointer);
    REQUIRE(pointer->SetArea(pointer, 0, 0, 1024, 768) == EFI_SUCCESS);
    // Byte 0 holds the buttons, bytes 1-2 and 3-4 hold x and y with the low byte first, and byte 5
    // is a signed wheel step. Half of the range, 0x4000 of 0x8000, gives 1024 / 2 = 512 and 768 /
    // 2 = 384. 0x7FFF gives the last pixel, and x = 0xFFFF gives it too, so a larger value stays
    // inside the area.
    const struct {
        uint8_t report[6];
        uint32_t x, y, buttons;
    } cases[] = {
        {{0x00, 0x00, 0x00, 0x00, 0x00, 0x00}, 0, 0, 0},
        {{0x01, 0xFF, 0x7F, 0xFF, 0x7F, 0x00}, 1023, 767, POINTER_BUTTON_PRIMARY},
        {{0x02, 0x00, 0x40, 0x00, 0x40, 0x01}, 512, 384, POINTER_BUTTON_SECONDARY | POINTER_WHEEL_UP},
        {{0x0C, 0xFF, 0xFF, 0x00, 0x00, 0xFF}, 1023, 0, POINTER_BUTTON_THIRD | POINTER_WHEEL_DOWN},
    };
    for (const auto& c : cases) {
        board::TakeTabletReport(c.report);
        uint32_t x = 0, y = 0, z = 0, buttons = 0;
        REQUIRE(pointer->GetPosition(pointer, &x, &y, &z) == EFI_SUCCESS);
        REQUIRE(pointer->GetButtonCode(pointer, &buttons) == EFI_SUCCESS);
        CHECK(x == c.x);
        CHECK(y == c.y);
        CHECK(buttons == c.buttons);
    }
    uint32_t buttons = 0;
    pointer->GetButtonCode(pointer, &buttons);
    CHECK(buttons == POINTER_BUTTON_THIRD); // a wheel step is reported once
    board::TakeTabletReport(ByteSpan{});    // too short: nothing changes

    // A click that begins and ends between two reads, and a move after it, are read as a press and a release
    // where the click was, then the move.
    const uint8_t release[] = {0x00, 0x00, 0x40, 0x00, 0x40, 0x00};
    const uint8_t press[] = {0x01, 0x00, 0x40, 0x00, 0x40, 0x00};
    const uint8_t away[] = {0x00, 0x00, 0x10, 0x00, 0x10, 0x00};
    // The last table row left the third button down. This report and the read after it bring the
    // service back to released buttons before three reports arrive unread.
    board::TakeTabletReport(release);
    pointer->GetButtonCode(pointer, &buttons);
    board::TakeTabletReport(press);
    board::TakeTabletReport(release);
    board::TakeTabletReport(away);
    const struct {
        uint32_t x, y, buttons;
    } reads[] = {{512, 384, POINTER_BUTTON_PRIMARY}, {512, 384, 0}, {128, 96, 0}};
    // Each pass reads the position before the buttons and expects both to describe the same moment
    // of the click.
    for (const auto& read : reads) {
        uint32_t x = 0, y = 0, z = 0;
        pointer->GetPosition(pointer, &x, &y, &z);
        pointer->GetButtonCode(pointer, &buttons);
        CHECK(x == read.x);
        CHECK(y == read.y);
        CHECK(buttons == read.buttons);
    }
}

TEST_CASE("the board lists 1024 x 768 first and keeps the other modes in their order")
{
    sim::SetDisplayModes({{1024, 600}, {640, 480}, {1024, 768}, {800, 600}});
    EFI_GRAPHICS_OUTPUT_PROTOCOL& output = sim::GraphicsOutput();
    board::UnwrapServicesAtExitBoot(); // as the board's start does, so that wrapped services can be put back
    // The firmware's modes 0, 1, 2, 3 come out in the order 2, 0, 1, 3.
    REQUIRE(board::PutPreferredModeFirst(output));
    CHECK(output.Mode->Mode == 1); // the firmware's current mode 0 now stands second
    const sim::Resolution expected[] = {{1024, 768}, {1024, 600}, {640, 480}, {800, 600}};
    for (uint32_t mode = 0; mode < 4; ++mode) {
        size_t size = 0;
        EFI_GRAPHICS_OUTPUT_MODE_INFORMATION* information = nullptr;
        REQUIRE(output.QueryMode(&output, mode, &size, &information) == EFI_SUCCESS);
        CHECK(information->HorizontalResolution == expected[mode].width);
        CHECK(information->VerticalResolution == expected[mode].height);
        // A successful query hands over a pool buffer that the caller has to free.
        FreePoolBuffer(information);
    }
    // The new number 0 has to reach the firmware's own mode 2; the height of the simulated screen
    // shows that it did.
    REQUIRE(output.SetMode(&output, 0) == EFI_SUCCESS);
    CHECK(output.Mode->Mode == 0);
    CHECK(output.Mode->Info->VerticalResolution == 768);
    CHECK(sim::Screen().height == 768);
    CHECK(output.QueryMode(&output, 4, nullptr, nullptr) == EFI_INVALID_PARAMETER);
    CHECK_FALSE(board::PutPreferredModeFirst(output)); // once per display
}

TEST_CASE("the board's volume carries the default font of the graphical setup")
{
    sim::StartBoard();
    const Bytes font = ReadFvRawSection("10131007-9EDD-469F-A07A-6D875C1FF85F"_guid);
    REQUIRE_FALSE(font.empty());
    // The typeface is built over the bytes in font, so it is deleted while they still exist.
    gfx::Typeface* face = gfx::Typeface::FromMemory(font.data(), font.size());
    REQUIRE(face);
    CHECK(face->HasGlyph(u'Ж'));
    delete face;
}
