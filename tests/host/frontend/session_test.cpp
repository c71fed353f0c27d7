// The graphical setup on the simulated board: Delete at POST opens the advanced mode over the engine's model.
#include "engine/post/post_state.h"
#include "frontend/graphical_setup.h"
#include "frontend/page_display.h"
#include "frontend/pages/advanced_frame.h"
#include "tests/firmware/display.h"
#include "tests/firmware/hardware.h"
#include "tests/firmware/keyboard.h"
#include "tests/firmware/machine.h"
#include "tests/firmware/nvram.h"
#include "tests/firmware/processor.h"
#include "tests/firmware/text_console.h"
#include "tests/host/support/load_options.h"
#include "tests/host/support/pictures.h"
#include "tests/host/support/test.h"
#include "toolkit/display_scale.h"

using namespace fixture;

namespace {

constexpr EFI_GUID SetupGuid = "EC87D643-EBA4-4BB5-A1E5-3F3E36B20DA9"_guid;
constexpr size_t TuningModeByte = 452;

bool AdvancedModeShown()
{
    return SetupRunning && sim::LogContains("Setup: advanced mode shown");
}

void EnterSetup()
{
    SeedVariable(u"Timeout", EFI_GLOBAL_VARIABLE, {0xFF, 0xFF});
    AddBootOption(1);
    sim::PowerOn();
    sim::RunFor(500);
    sim::Tap(SCAN_DELETE);
    REQUIRE(sim::RunUntil(AdvancedModeShown));
    sim::RunFor(300);
}

} // namespace

TEST_CASE("Delete at POST opens the advanced mode on the start tab, and Esc leaves it without a reset")
{
    EnterSetup();
    CHECK(POST_STATUS == PostPhase::GraphicalSetup);
    CHECK(ScreenWidth == 1024);
    CHECK(DisplayScaleX == 1.0f);
    REQUIRE(AdvancedFrameRoot);
    CHECK(ShownPage == AdvancedFrameRoot);
    CHECK(ShownFormId == 10004);
    CHECK(MatchesReference("frontend/advanced_start"));

    sim::Tap(SCAN_ESC);
    // Nothing was changed, so the flow goes on to boot.
    REQUIRE(sim::RunUntil([] { return !StartedOptions().empty(); }));
    CHECK(!sim::RequestedReset());
}

TEST_CASE("a tab opens its page by key, and a changed one-of is saved by F10 before the reset")
{
    EnterSetup();
    // Tuning is the tab after the start tab; the arrow selects it and its page slides in.
    sim::Tap(SCAN_RIGHT);
    REQUIRE(sim::RunUntil([] { return ShownFormId == 10009; }, 2'000));
    sim::RunFor(600);
    CHECK(MatchesReference("frontend/advanced_tuning"));

    // Tuning Mode has the focus: Normal becomes Performance, and F10 saves it.
    sim::Tap(u'\r');
    sim::RunFor(300);
    sim::Tap(SCAN_DOWN);
    sim::Tap(u'\r');
    sim::RunFor(300);
    CHECK(sim::FindVariable(u"Setup", SetupGuid)->data[TuningModeByte] == 1);
    sim::Tap(SCAN_F10);
    REQUIRE(sim::RunUntil([] { return sim::RequestedReset().has_value(); }));
    CHECK(sim::FindVariable(u"Setup", SetupGuid)->data[TuningModeByte] == 2);
}
