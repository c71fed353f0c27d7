/*
 * Checks how tuning modes are stepped and read, and how memory profiles are read and selected. The
 * stepping cases call the step functions directly on hand-made TuningSteps. The other cases start
 * the simulated board and driver first, then replace a provider or protocol pointer, call the
 * reader and compare the state it gives back. One of them uses a protocol whose answers sit in
 * static members, while the last works with what InitBoardData supplies.
 */
#include "board/devices/board_devices.h"
#include "common/services.h"
#include "engine/hooks.h"
#include "engine/variables/variable_cache.h"
#include "frontend/board_data/board_data.h"
#include "frontend/simple_mode/tuning_mode.h"
#include "tests/firmware/machine.h"
#include "tests/host/support/test.h"

#include <vector>

namespace {

// The result begins with the starting mode itself and adds three steps, which is enough for a
// cycle of three modes to come back to its start.
std::vector<uint8_t> Walk(const TuningSteps& steps, uint8_t from, bool forward)
{
    std::vector<uint8_t> seen{from};
    for (int i = 0; i < 3; ++i)
        seen.push_back(forward ? NextTuningMode(steps, seen.back()) : PreviousTuningMode(steps, seen.back()));
    return seen;
}

// A profile protocol whose answers a case sets.
struct Profiles {
    static inline uint8_t kind = 0;
    static inline uint8_t active = 0xFF;
    static inline std::vector<uint8_t> selected;
    static uint8_t Kind() { return kind; }
    static void Select(uint8_t option) { selected.push_back(option); }
    static void Active(uint8_t* option) { *option = active; }
    MEMORY_PROFILE_PROTOCOL protocol{Kind, Select, Active, {}};
};

} // namespace

TEST_CASE("the arrows cycle through the modes the platform allows, never onto Customized")
{
    // CustomizedMode is 3 here and appears in the expected lists only as a starting point. The
    // reduced flag leaves modes 0 and 1, and skipZero takes out 0. With both set only mode 1 is
    // left, so every step stays on it.
    const struct {
        bool reduced, skipZero;
        uint8_t from;
        std::vector<uint8_t> right, left;
    } cases[] = {
        {false, false, 0, {0, 1, 2, 0}, {0, 2, 1, 0}},
        {false, true, 1, {1, 2, 1, 2}, {1, 2, 1, 2}},
        {true, false, 0, {0, 1, 0, 1}, {0, 1, 0, 1}},
        {true, true, 1, {1, 1, 1, 1}, {1, 1, 1, 1}},
        {false, false, CustomizedMode, {3, 0, 1, 2}, {3, 2, 1, 0}},
        {true, false, CustomizedMode, {3, 0, 1, 0}, {3, 1, 0, 1}},
    };
    for (const auto& each : cases) {
        CAPTURE(each.reduced);
        CAPTURE(each.skipZero);
        const TuningSteps steps{4, each.reduced, each.skipZero};
        CHECK(Walk(steps, each.from, true) == each.right);
        CHECK(Walk(steps, each.from, false) == each.left);
    }
}

TEST_CASE("the tuning mode comes from Setup, limited to the last mode, and is mode 0 of four without it")
{
    sim::StartBoard();
    REQUIRE(sim::StartDriver() == EFI_SUCCESS);
    ReadTuningModeState();
    CHECK(CurrentTuningMode == 0);
    CHECK(TuningModeCount == 4);
    // The preset mode 2 differs from the expected one, so a read that changes nothing would fail.
    // The provider then reports mode 7 of 4, which is cut to 4 - 1 = 3.
    CurrentTuningMode = 2;
    TuningModeCount = 9;
    BoardDataProviders.getSystemTuningMode = [](uint8_t* mode, uint8_t* count) {
        *mode = 7;
        *count = 4;
        return EFI_SUCCESS;
    };
    ReadTuningModeState();
    CHECK(CurrentTuningMode == CustomizedMode);
    // This provider writes a mode and then fails. What it wrote must not count, so the state goes
    // back to mode 0 of 4.
    BoardDataProviders.getSystemTuningMode = [](uint8_t* mode, uint8_t*) {
        *mode = 2;
        return EFI_NOT_FOUND;
    };
    ReadTuningModeState();
    CHECK(CurrentTuningMode == 0);
    CHECK(TuningModeCount == 4);
}

TEST_CASE("the profile selector offers what the modules carry and falls back to Disabled")
{
    sim::StartBoard();
    REQUIRE(sim::StartDriver() == EFI_SUCCESS);
    // No protocol: one option, "Disabled".
    MemoryProfiles = nullptr;
    ProfileState state = ReadProfileState(false);
    CHECK(state.selected == 0);
    CHECK(state.title == ProfileDisabledString);
    CHECK(state.disabled);

    Profiles profiles;
    MemoryProfiles = &profiles.protocol;
    // Kind 3 puts Disabled at index 2, behind two profiles, kind 1 puts it at index 1, and kind 7
    // leaves only Disabled at index 0. An active value past the list, such as 0xFF or 9, reads as
    // Disabled. With reset set, Disabled is reported although option 1 is active.
    const struct {
        uint8_t kind, active;
        bool reset;
        uint8_t selected;
        uint16_t title;
    } cases[] = {
        {3, 0xFF, false, 2, ProfileDisabledString}, {3, 1, false, 1, SecondProfileString},
        {3, 1, true, 2, ProfileDisabledString},     {2, 0, false, 0, SecondProfileString},
        {1, 9, false, 1, ProfileDisabledString},    {7, 0, false, 0, ProfileDisabledString},
    };
    for (const auto& each : cases) {
        CAPTURE(each.kind);
        CAPTURE(each.active);
        Profiles::kind = each.kind;
        Profiles::active = each.active;
        state = ReadProfileState(each.reset);
        CHECK(state.selected == each.selected);
        CHECK(state.title == each.title);
        CHECK(state.disabled == (each.title == ProfileDisabledString));
    }

    // The active option is still 0 from the last row and Select does not change it, so the title
    // checked below has to follow the option passed in.
    Profiles::kind = 3;
    state = SelectMemoryProfile(1);
    CHECK(Profiles::selected == std::vector<uint8_t>{1});
    CHECK(state.title == SecondProfileString);
    CHECK_FALSE(state.disabled);
    // A choice beyond the list reaches the platform as "Disabled".
    state = SelectMemoryProfile(9);
    CHECK(Profiles::selected == std::vector<uint8_t>{1, 2});
    CHECK(state.disabled);
    Profiles::kind = 0;
    SelectMemoryProfile(0);
    CHECK(Profiles::selected.size() == 2); // nothing to select without profiles
}

TEST_CASE("the board's profiles are selected by the selector's option index")
{
    sim::StartBoard();
    REQUIRE(sim::StartDriver() == EFI_SUCCESS);
    RunHook(HOOK_SETUP_ENTERED);
    InitBoardData();
    // The name check below reads through this pointer, so the case ends here if the board gave
    // none.
    REQUIRE(MemoryProfiles);
    CHECK(ReadProfileState(false).selected == 2);
    SelectMemoryProfile(0);
    CHECK(ReadProfileState(false).title == FirstProfileString);
    CHECK(std::u16string_view{MemoryProfiles->ActiveName}.starts_with(u"DDR4-3200"));
    SelectMemoryProfile(2);
    CHECK(ReadProfileState(false).disabled);
}
