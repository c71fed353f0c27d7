// The board's on-screen keypad over a number of the Tuning page: a click on the number shows it with the digits,
// its keys type into the number, and its Enter confirms it.
#include "board/drivers/pointer_service.h"
#include "engine/post/post_state.h"
#include "engine/variables/variable_cache.h"
#include "frontend/graphical_setup.h"
#include "frontend/output_window/output_window_client.h"
#include "frontend/pages/advanced_frame.h"
#include "tests/firmware/hardware.h"
#include "tests/firmware/keyboard.h"
#include "tests/firmware/machine.h"
#include "tests/firmware/processor.h"
#include "tests/host/support/load_options.h"
#include "tests/host/support/pictures.h"
#include "tests/host/support/setup_session.h"
#include "tests/host/support/test.h"

#include <cstring>

using namespace fixture;

namespace {

constexpr EFI_GUID TuningSettingsGuid = "C05FBA7D-7A92-49E0-BCEE-233B14DCA803"_guid;
constexpr size_t ReferenceClockByte = 2;
// The Reference Clock's value on the Tuning page, and the keypad's keys as the board lays them out at 1024 x 768.
constexpr uint32_t ReferenceClockX = 600, ReferenceClockY = 364;
constexpr uint32_t KeypadLeft = 820, KeypadTop = 444, KeyPitch = 40, KeyCentre = 22;
enum DecimalKey { Seven, Eight, Nine, Back, Four, Five, Six, Confirm, One, Two, Three, Zero };

void Press(DecimalKey key)
{
    Click(KeypadLeft + (key % 4) * KeyPitch + KeyCentre, KeypadTop + (key / 4) * KeyPitch + KeyCentre);
}

uint16_t CachedReferenceClock()
{
    void* buffer = nullptr;
    size_t size = 0;
    REQUIRE(FindCachedVariable(u"VARSTORE_OCMR_SETTINGS_NAME", TuningSettingsGuid, &buffer, &size) == EFI_SUCCESS);
    uint16_t value = 0;
    std::memcpy(&value, static_cast<uint8_t*>(buffer) + ReferenceClockByte, sizeof(value));
    return value;
}

} // namespace

TEST_CASE("a click on a number shows the keypad with its digits, whose keys type the number and confirm it")
{
    EnterSetup();
    ShowFormTab(10009);
    sim::RunFor(600);
    REQUIRE(ShownFormId == 10009);
    REQUIRE(CachedReferenceClock() == 1000);
    // The client is found when an edit first asks for it.
    CHECK(OutputWindowClient == nullptr);

    Click(ReferenceClockX, ReferenceClockY);
    REQUIRE(OutputWindowClient);
    REQUIRE(OutputWindowClient->Shown == 1);
    CHECK(OutputWindowEditOwned);
    CHECK(MatchesReference("frontend/on_screen_keypad"));

    for (const DecimalKey key : {Back, Back, Back, Back, One, Zero, Five, Zero, Confirm})
        Press(key);
    CHECK(sim::LogContains("Board: keypad typed 5"));
    CHECK(CachedReferenceClock() == 1050);
}

TEST_CASE("the frame's Keypad button shows the board's window and hides it, and a dialog hides it meanwhile")
{
    constexpr uint32_t KeypadButtonX = 390, KeypadButtonY = 69;
    EnterSetup();
    Click(KeypadButtonX, KeypadButtonY);
    REQUIRE(OutputWindowClient);
    CHECK(OutputWindowClient->Shown == 1);
    CHECK(OutputWindowToggledOn);
    CHECK_FALSE(OutputWindowEditOwned);
    CHECK(sim::LogContains("Setup: output window toggled on: Success"));
    CHECK(MatchesReference("frontend/keypad_toggled_on"));

    // The hot keys' box is a dialog: the window waits behind it, and comes back after it.
    sim::Tap(SCAN_F1);
    sim::RunFor(600);
    CHECK(OutputWindowClient->Shown == 0);
    sim::Tap(u'\r');
    sim::RunFor(600);
    CHECK(OutputWindowClient->Shown == 1);

    Click(KeypadButtonX, KeypadButtonY);
    CHECK(OutputWindowClient->Shown == 0);
    CHECK_FALSE(OutputWindowToggledOn);
    CHECK(sim::LogContains("Setup: output window toggled off: Success"));
}
