// Tab on the quiet-boot logo screen leaves it for the text POST screen; the POST key timer reads it.
#include "board/platform/key_code_input.h"
#include "engine/post/post_display.h"
#include "engine/text/post_text_area.h"
#include "tests/firmware/display.h"
#include "tests/firmware/keyboard.h"
#include "tests/firmware/machine.h"
#include "tests/firmware/processor.h"
#include "tests/host/support/load_options.h"
#include "tests/host/support/test.h"

namespace {

constexpr EFI_GUID BoardItemControl = "0024FD50-3BC1-436C-BDDD-2C92515C1285"_guid;
constexpr EFI_GUID EngineVariable = "C811FA38-42C8-4579-A9BB-60E94EDDFB34"_guid;

size_t GreyPixels()
{
    const sim::Picture& screen = sim::Screen();
    size_t count = 0;
    for (size_t y = 0; y < screen.height; ++y) {
        for (size_t x = 0; x < screen.width; ++x)
            count += screen.At(x, y) == 0xFF989898;
    }
    return count;
}

} // namespace

TEST_CASE("Tab on the quiet-boot logo shows the text POST screen, and a second Tab changes nothing")
{
    sim::StartBoard();
    std::vector<uint8_t> items(35);
    items[7] = 1;
    fixture::SeedVariable(u"SIBoardItemControl", BoardItemControl, items);
    std::vector<uint8_t> engine(81);
    engine[80] = 1;
    fixture::SeedVariable(u"TyvUxeSetup", EngineVariable, engine);
    REQUIRE(sim::StartDriver() == EFI_SUCCESS);
    board::InstallKeyCodeInput();
    REQUIRE(QuietBootShown == 1);
    REQUIRE(GreyPixels() > 100);

    sim::PressKey(u'\t');
    sim::RunFor(600);
    CHECK(QuietBootShown == 0);
    CHECK(GreyPixels() == 0); // the prompt went with the logo
    CHECK(PostTextArea.shown);
    sim::PressKey(u'\t');
    sim::RunFor(600);
    CHECK(QuietBootShown == 0);
    CHECK(sim::QueuedKeyCount() == 0);
}
