#include "engine/post/console_setup.h"
#include "engine/post/post_display.h"
#include "engine/text/post_text_area.h"
#include "engine/text/text_screen.h"
#include "tests/firmware/display.h"
#include "tests/firmware/firmware.h"
#include "tests/firmware/machine.h"
#include "tests/firmware/text_console.h"
#include "tests/host/support/pictures.h"
#include "tests/host/support/test.h"

#include "common/variables.h"
#include "engine/post/post_logo.h"
#include "engine/post/post_state.h"

#include <array>

namespace {

constexpr EFI_GUID EngineVariables = "C811FA38-42C8-4579-A9BB-60E94EDDFB34"_guid;

// The full-screen logo byte of the engine's own variable: 0 off, 1 on, 2 at the display's own resolution.
void SetQuietBoot(uint8_t value)
{
    std::array<uint8_t, 81> engine{};
    engine[80] = value;
    REQUIRE(WriteVariable(u"TyvUxeSetup", EngineVariables, StoredRuntimeVariable, engine) == EFI_SUCCESS);
}

} // namespace

TEST_CASE("in quiet boot the logo screen shows the board's logo and the prompt beneath it")
{
    REQUIRE(sim::StartDriver() == EFI_SUCCESS);
    CHECK(QuietBootShown == 1);
    CHECK(POST_STATUS == PostPhase::QuietBootLogo);
    // The logo fits into 40 % of the screen, a little above the middle; the prompt is grey on black, 60 pixels up.
    CHECK(sim::Screen().At(512, 171 + 122) != 0xFF000000);
    bool prompt = false;
    for (size_t x = 0; x < 1024; ++x)
        prompt = prompt || sim::Screen().At(x, 768 - 60 - 10) == 0xFF989898;
    CHECK(prompt);
    CHECK(LogoState.bounds.counter == 0);
    CHECK(MatchesReference("post_logo_screen"));
}

TEST_CASE("once the consoles are there the text POST screen shows the small logo, and messages below it")
{
    SetQuietBoot(0);
    REQUIRE(sim::StartDriver() == EFI_SUCCESS);
    CHECK(PostConsole.screenDrawn);
    CHECK(PostConsole.postKeyTimer);
    // The stock console starts at 80 x 25, which the engine adopts.
    CHECK((TextScreen.columns == 80 && TextScreen.rows == 25));
    // The text area is centred on the screen in cells of 8 x 19 pixels; the logo is its first three rows.
    constexpr size_t left = (1024 - 80 * 8) / 2;
    constexpr size_t top = (768 - 25 * 19) / 2;
    CHECK(sim::Screen().At(left + 214, top + 41) == 0xFF35C2B0);
    CHECK(PostTextArea.top == 3);
    CHECK(PostTextArea.shown);
    WritePostText(u"Press DEL to enter setup", true);
    CHECK(sim::TextScreen().find(u"Press DEL to enter setup") == 3 * 81);
    CHECK(MatchesReference("post_screen"));
}

TEST_CASE("the POST screen waits for console input in the system table")
{
    sim::System().ConIn = nullptr;
    REQUIRE(sim::StartDriver() == EFI_SUCCESS);
    CHECK(!PostConsole.screenDrawn);
    CHECK((PostConsole.arrivals & ArrivedTextInput) == 0);
    CHECK((PostConsole.arrivals & ArrivedTextOutput) != 0);
}

TEST_CASE("a console larger than the engine's screen is switched to a mode of its size")
{
    SetQuietBoot(0);
    sim::SetTextModes({{128, 40}, {80, 25}, {100, 31}});
    REQUIRE(sim::StartDriver() == EFI_SUCCESS);
    CHECK((TextScreen.columns == 100 && TextScreen.rows == 31));
    CHECK(sim::System().ConOut->Mode->Mode == 2);
}
