#include "frontend/simple_mode/tuning_mode.h"

#include "engine/hooks/board_hooks.h"
#include "frontend/board_data/board_data.h"

#include <algorithm>

uint8_t PendingTuningMode = NoTuningMode;
uint8_t ShownTuningMode = NoTuningMode;
uint8_t CurrentTuningMode = 0;
uint8_t TuningModeCount = 0;

namespace {

constexpr uint8_t DefaultModeCount = 4;

constexpr uint16_t NoProfiles[] = {ProfileDisabledString};
constexpr uint16_t FirstOnly[] = {FirstProfileString, ProfileDisabledString};
constexpr uint16_t SecondOnly[] = {SecondProfileString, ProfileDisabledString};
constexpr uint16_t BothOnes[] = {FirstProfileString, SecondProfileString, ProfileDisabledString};
constexpr std::span<const uint16_t> ProfileOptions[] = {NoProfiles, FirstOnly, SecondOnly, BothOnes};

int32_t HighestStep(const TuningSteps& steps)
{
    return static_cast<int32_t>(steps.count) - (steps.reduced ? 3 : 2);
}

ProfileState StateOf(uint8_t kind, uint8_t selected)
{
    const std::span<const uint16_t> options = MemoryProfileOptions(kind);
    // An index beyond the list means no profile.
    if (selected >= options.size())
        selected = DisabledProfileOption(kind);
    return {selected, options[selected], selected == DisabledProfileOption(kind)};
}

} // namespace

TuningSteps ReadTuningSteps()
{
    uint8_t variant = 0, flag = 0;
    ReadPlatformVariant(&variant, &flag);
    const bool reduced = (variant == 1 && flag == 1) || (variant >= 2 && variant <= 5);
    const bool skipZero = (variant >= 3 && variant <= 5) || CheckCpuSignature();
    return {TuningModeCount, reduced, skipZero};
}

uint8_t NextTuningMode(const TuningSteps& steps, uint8_t current)
{
    uint8_t index = static_cast<int32_t>(current) < HighestStep(steps) ? static_cast<uint8_t>(current + 1) : 0;
    if (steps.skipZero && index == 0)
        index = 1;
    return index;
}

uint8_t PreviousTuningMode(const TuningSteps& steps, uint8_t current)
{
    if (current == 0)
        return static_cast<uint8_t>(std::max(HighestStep(steps), 0));
    uint8_t index = static_cast<uint8_t>(current - 1);
    if (steps.skipZero && current == 1)
        index = 2;
    if (steps.reduced && index == 2)
        index = 1;
    return index;
}

void ReadTuningModeState()
{
    uint8_t mode = 0, count = DefaultModeCount;
    if (!BoardDataProviders.getSystemTuningMode || EFI_ERROR(BoardDataProviders.getSystemTuningMode(&mode, &count))) {
        mode = 0;
        count = DefaultModeCount;
    }
    TuningModeCount = count;
    CurrentTuningMode = count && mode >= count ? static_cast<uint8_t>(count - 1) : mode;
}

uint8_t MemoryProfileKind()
{
    if (!MemoryProfiles || !MemoryProfiles->GetProfileKind)
        return NoMemoryProfile;
    const uint8_t kind = MemoryProfiles->GetProfileKind();
    return kind <= BothProfiles ? kind : uint8_t{NoMemoryProfile};
}

std::span<const uint16_t> MemoryProfileOptions(uint8_t kind)
{
    return ProfileOptions[kind <= BothProfiles ? kind : uint8_t{NoMemoryProfile}];
}

uint8_t DisabledProfileOption(uint8_t kind)
{
    return static_cast<uint8_t>(MemoryProfileOptions(kind).size() - 1);
}

ProfileState ReadProfileState(bool reset)
{
    const uint8_t kind = MemoryProfileKind();
    if (reset || kind == NoMemoryProfile || !MemoryProfiles->GetActiveProfile)
        return StateOf(kind, DisabledProfileOption(kind));
    uint8_t active = NoTuningMode;
    MemoryProfiles->GetActiveProfile(&active);
    return StateOf(kind, active);
}

ProfileState SelectMemoryProfile(uint8_t selected)
{
    const uint8_t kind = MemoryProfileKind();
    // A choice beyond the list is "Disabled", and the platform hears it as such.
    const ProfileState state = StateOf(kind, selected);
    if (kind != NoMemoryProfile && MemoryProfiles->SelectProfile)
        MemoryProfiles->SelectProfile(state.selected);
    return state;
}
