#include "engine/post/bmp_decoder.h"
#include "engine/post/boot_logo_table.h"
#include "engine/post/console_setup.h"
#include "engine/post/post_logo.h"
#include "tests/firmware/acpi_tables.h"
#include "tests/firmware/display.h"
#include "tests/firmware/memory.h"
#include "tests/host/support/test.h"

#include <cstring>
#include <vector>

namespace {

// A 24-bit BMP whose pixel (x, y) has red x, green y and blue 7.
std::vector<uint8_t> MakeBmp(uint32_t width, uint32_t height)
{
    const uint32_t rowBytes = (width * 3 + 3) / 4 * 4;
    std::vector<uint8_t> file(54 + size_t{rowBytes} * height);
    const auto put = [&](size_t offset, uint32_t value) { std::memcpy(&file[offset], &value, 4); };
    file[0] = 'B';
    file[1] = 'M';
    put(10, 54);
    put(14, 40);
    put(18, width);
    put(22, height);
    file[28] = 24;
    for (uint32_t y = 0; y < height; ++y) {
        uint8_t* row = &file[54 + size_t{height - 1 - y} * rowBytes];
        for (uint32_t x = 0; x < width; ++x) {
            row[x * 3] = 7;
            row[x * 3 + 1] = static_cast<uint8_t>(y);
            row[x * 3 + 2] = static_cast<uint8_t>(x);
        }
    }
    return file;
}

sim::BltRecord LastBlt()
{
    REQUIRE(!sim::Blts().empty());
    return sim::Blts().back();
}

void StartGraphics()
{
    RefreshGraphicsOutput();
    REQUIRE(PostConsole.graphics);
    sim::Blts().clear();
}

} // namespace

TEST_CASE("logos are placed by their placement code")
{
    StartGraphics();
    struct Case {
        uint32_t width;
        uint32_t height;
        uint32_t placement;
        int64_t x;
        int64_t y;
        size_t left;
        size_t top;
    };
    const Case cases[] = {
        {300, 200, PlaceCentre, 0, 0, 362, 193}, // small: a little above the middle
        {500, 400, PlaceCentre, 0, 0, 262, 184}, // over 40 % of the height: centred
        {100, 50, PlaceAt, 10, 20, 10, 20},          {100, 50, PlaceTopCentre, 5, 6, 462, 6},
        {100, 50, PlaceBottomRight, 4, 8, 920, 710}, {100, 50, PlaceLeft, 3, 0, 3, 359},
    };
    for (const Case& each : cases) {
        CAPTURE(each.placement);
        const auto bmp = MakeBmp(each.width, each.height);
        uint32_t width = 0;
        uint32_t height = 0;
        CHECK(DrawLogoImage(bmp, each.placement, each.x, each.y, false, &width, &height) == EFI_SUCCESS);
        CHECK(width == each.width);
        CHECK(height == each.height);
        const sim::BltRecord blt = LastBlt();
        CHECK(blt.x == each.left);
        CHECK(blt.y == each.top);
        CHECK(blt.width == each.width);
        CHECK(sim::Screen().At(each.left + 9, each.top + 4) == 0xFF090407);
    }
}

TEST_CASE("a picture wider than the screen shows its middle, and empty or unknown pictures are refused")
{
    StartGraphics();
    const auto bmp = MakeBmp(1044, 10);
    PictureBuffer buffer;
    uint32_t width = 0;
    uint32_t height = 0;
    REQUIRE(DecodeBmpImage(bmp, buffer, height, width) == EFI_SUCCESS);
    const Owned<EFI_GRAPHICS_OUTPUT_BLT_PIXEL> pixels{buffer.pixels};
    CHECK(PlaceLogoImage(pixels.get(), PlaceTopCentre, width, height, 0, 0, width) == EFI_SUCCESS);
    const sim::BltRecord blt = LastBlt();
    CHECK((blt.x == 0 && blt.width == 1024));
    CHECK((sim::Screen().At(0, 3) & 0xFF0000) == 10 << 16);

    CHECK(PlaceLogoImage(pixels.get(), PlaceAt, 0, 10, 0, 0, width) == EFI_UNSUPPORTED);
    CHECK(DrawLogoImage(std::vector<uint8_t>{'G', 'I', 'F', '8'}, PlaceAt, 0, 0, false) == EFI_UNSUPPORTED);
    // Larger than the screen and not to be scaled: not drawn at all.
    sim::Blts().clear();
    CHECK(DrawLogoImage(bmp, PlaceAt, 0, 0, false) == EFI_SUCCESS);
    CHECK(sim::Blts().empty());
}

TEST_CASE("tracked logos are captured as one BMP and published as the boot-logo table")
{
    StartGraphics();
    LogoState.bounds.counter = 1;
    // A tracked logo is fitted into 40 % of the screen each way, keeping its shape.
    CHECK(DrawLogoImage(MakeBmp(50, 40), PlaceAt, 100, 100, false) == EFI_SUCCESS);
    CHECK((LastBlt().width == 384 && LastBlt().height == 307));
    LogoState.bounds.counter = 1;
    LogoState.scaling = 0;
    CHECK(DrawLogoImage(MakeBmp(50, 40), PlaceAt, 100, 100, false) == EFI_SUCCESS);
    CHECK(DrawLogoImage(MakeBmp(20, 20), PlaceAt, 300, 200, false) == EFI_SUCCESS);
    CHECK(LogoState.bounds.counter == 3);

    size_t size = 0;
    int64_t x = 0;
    int64_t y = 0;
    auto bmp = CaptureLogoBitmap(&size, &x, &y);
    REQUIRE(bmp);
    CHECK(LogoState.bounds.counter == 0);
    CHECK((x == 100 && y == 100));
    const uint32_t rowBytes = 220 * 3;
    CHECK(size == 54 + rowBytes * 120);
    PictureBuffer decoded;
    uint32_t width = 0;
    uint32_t height = 0;
    REQUIRE(DecodeBmpImage({bmp.get(), size}, decoded, height, width) == EFI_SUCCESS);
    const Owned<EFI_GRAPHICS_OUTPUT_BLT_PIXEL> pixels{decoded.pixels};
    CHECK((width == 220 && height == 120));
    CHECK(pixels.get()[110 * 220 + 205].Red == 5); // second logo, x 5 y 10
    CHECK(pixels.get()[110 * 220 + 205].Green == 10);

    const uintptr_t address = reinterpret_cast<uintptr_t>(bmp.get());
    REQUIRE(PublishBootLogoTable(std::move(bmp), 100, 100, true) == EFI_SUCCESS);
    REQUIRE(sim::AcpiTables().size() == 1);
    const auto& table = *reinterpret_cast<const BOOT_LOGO_TABLE*>(sim::AcpiTables().begin()->second.data());
    CHECK(std::string_view{table.Signature, 4} == "BGRT");
    CHECK(table.Status == 1);
    CHECK(table.ImageAddress == address);
    CHECK((table.ImageOffsetX == 100 && table.ImageOffsetY == 100));

    // The sum stays zero however often the status is cleared; the simulation refuses a table that does not add up.
    ClearBootLogoStatus();
    ClearBootLogoStatus();
    REQUIRE(sim::AcpiTables().size() == 1);
    const auto& cleared = *reinterpret_cast<const BOOT_LOGO_TABLE*>(sim::AcpiTables().begin()->second.data());
    CHECK(cleared.Status == 0);
    CHECK(BootLogoChecksum(cleared) == 0);

    const size_t blocks = sim::PoolBlockCount();
    RemoveBootLogoTable();
    CHECK(sim::AcpiTables().empty());
    CHECK(!BootLogo.table);
    CHECK(sim::PoolBlockCount() == blocks - 2);
    ClearBootLogoStatus(); // nothing left to clear
}

TEST_CASE("a failed install keeps the table before")
{
    StartGraphics();
    Owned<uint8_t> first{static_cast<uint8_t*>(AllocZeroedPool(64))};
    REQUIRE(PublishBootLogoTable(std::move(first), 1, 2, true) == EFI_SUCCESS);
    sim::FailAcpiInstalls(1);
    Owned<uint8_t> second{static_cast<uint8_t*>(AllocZeroedPool(64))};
    CHECK(PublishBootLogoTable(std::move(second), 3, 4, true) == EFI_OUT_OF_RESOURCES);
    REQUIRE(BootLogo.table);
    CHECK(BootLogo.table->ImageOffsetX == 1);
}

TEST_CASE("the nearest graphics mode, a later one winning a tie")
{
    StartGraphics();
    struct Case {
        std::vector<sim::Resolution> modes;
        uint32_t width;
        uint32_t height;
    };
    const Case cases[] = {
        {{{800, 600}, {1024, 768}, {1280, 1024}}, 1024, 768},
        {{{800, 600}, {1280, 936}}, 800, 600},
        {{{640, 480}, {1024, 600}, {1024, 768}}, 1024, 768},
    };
    for (const Case& each : cases) {
        sim::SetDisplayModes(each.modes);
        uint32_t width = 1024;
        uint32_t height = 768;
        CHECK(SetNearestGraphicsMode(width, height) == EFI_SUCCESS);
        CHECK(width == each.width);
        CHECK(height == each.height);
        CHECK(sim::Screen().width == each.width);
    }
}
