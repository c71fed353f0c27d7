#include "board/drivers/pointer_service.h"
#include "common/services.h"
#include "tests/host/support/test.h"

TEST_CASE("the board's pointer service maps the tablet's range onto the pointer area")
{
    REQUIRE(board::InstallPointerService() == EFI_SUCCESS);
    auto* pointer = LocateProtocol<POINTER_SERVICE_PROTOCOL>();
    REQUIRE(pointer);
    REQUIRE(pointer->SetArea(pointer, 0, 0, 1024, 768) == EFI_SUCCESS);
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
}
