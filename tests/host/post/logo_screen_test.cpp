// The quiet-boot logo screen and its prompt.
#include "tests/firmware/display.h"
#include "tests/firmware/machine.h"
#include "tests/host/support/load_options.h"
#include "tests/host/support/test.h"

namespace {

constexpr EFI_GUID BoardItemControl = "0024FD50-3BC1-436C-BDDD-2C92515C1285"_guid;
constexpr EFI_GUID EngineVariable = "C811FA38-42C8-4579-A9BB-60E94EDDFB34"_guid;

size_t PromptPixels()
{
    const sim::Picture& screen = sim::Screen();
    size_t count = 0;
    for (size_t y = screen.height - 120; y < screen.height; ++y) {
        for (size_t x = 0; x < screen.width; ++x)
            count += screen.At(x, y) == 0xFF989898;
    }
    return count;
}

void StartWithPrompt(uint8_t shown)
{
    sim::StartBoard();
    std::vector<uint8_t> items(35);
    items[7] = shown;
    fixture::SeedVariable(u"SIBoardItemControl", BoardItemControl, items);
    std::vector<uint8_t> engine(81);
    engine[80] = 1; // quiet boot
    fixture::SeedVariable(u"TyvUxeSetup", EngineVariable, engine);
    REQUIRE(sim::StartDriver() == EFI_SUCCESS);
}

} // namespace

TEST_CASE("the quiet-boot screen shows the setup prompt in grey near its bottom")
{
    StartWithPrompt(1);
    CHECK(PromptPixels() > 100);
}

TEST_CASE("the board's item control can leave the prompt out")
{
    StartWithPrompt(0);
    CHECK(PromptPixels() == 0);
}

TEST_CASE("the logo at native resolution first takes the mode that the display prefers")
{
    // The stock firmware lists 1024 x 600 first; without a monitor's timing the setup's own size is preferred.
    sim::StartBoard();
    sim::SetDisplayModes({{1024, 600}, {800, 600}, {1024, 768}});
    std::vector<uint8_t> engine(81);
    engine[80] = 2;
    fixture::SeedVariable(u"TyvUxeSetup", EngineVariable, engine);
    REQUIRE(sim::StartDriver() == EFI_SUCCESS);
    CHECK(sim::GraphicsOutput().Mode->Mode == 2);
    CHECK(sim::Screen().height == 768);
}
