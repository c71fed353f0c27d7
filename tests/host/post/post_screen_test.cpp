#include "engine/post/console_setup.h"
#include "engine/post/post_display.h"
#include "engine/text/post_text_area.h"
#include "engine/text/text_screen.h"
#include "tests/firmware/display.h"
#include "tests/firmware/firmware.h"
#include "tests/firmware/machine.h"
#include "tests/firmware/nvram.h"
#include "tests/firmware/text_console.h"
#include "tests/host/support/pictures.h"
#include "tests/host/support/test.h"

#include "engine/post/post_logo.h"
#include "engine/post/post_state.h"

#include <algorithm>

namespace {

// The board's defaults ask for the quiet-boot logo; these cases are about the text POST screen.
void StartWithTextPost()
{
    sim::StartBoard();
    std::erase_if(sim::Variables(), [](const sim::Variable& each) { return each.name == u"TyvUxeSetup"; });
}

} // namespace

TEST_CASE("once the consoles are there the text POST screen shows the small logo, and messages below it")
{
    StartWithTextPost();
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
    sim::SetTextModes({{128, 40}, {80, 25}, {100, 31}});
    StartWithTextPost();
    REQUIRE(sim::StartDriver() == EFI_SUCCESS);
    CHECK((TextScreen.columns == 100 && TextScreen.rows == 31));
    CHECK(sim::System().ConOut->Mode->Mode == 2);
}
