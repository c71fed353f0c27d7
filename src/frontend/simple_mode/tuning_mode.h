// The simple mode's two selectors without the advanced forms: the system tuning mode, stepped with arrows through
// the modes the platform allows, and the memory profile that the modules carry.
#pragma once

#include "uefi/base.h"

#include <span>

constexpr uint8_t NoTuningMode = 0xFF;

extern uint8_t PendingTuningMode;
extern uint8_t ShownTuningMode;
extern uint8_t CurrentTuningMode;
extern uint8_t TuningModeCount;

enum TuningModeIndex : uint8_t {
    PowerSavingMode = 0,
    NormalMode = 1,
    OptimalMode = 2,
    CustomizedMode = 3,
};

// What the platform lets the arrows reach.
struct TuningSteps {
    uint8_t count;
    bool reduced;  // "Optimal" cannot be reached either
    bool skipZero; // nor "Power Saving"
};

TuningSteps ReadTuningSteps();
uint8_t NextTuningMode(const TuningSteps& steps, uint8_t current);
uint8_t PreviousTuningMode(const TuningSteps& steps, uint8_t current);

// Reads the mode kept in "Setup"; without it, mode 0 of four.
void ReadTuningModeState();

enum ProfileString : uint16_t {
    FirstProfileString = 408,
    SecondProfileString = 409,
    ProfileDisabledString = 411,
};

// The profiles that the modules carry: a missing protocol or an unknown answer counts as none.
uint8_t MemoryProfileKind();
// The selector's options for a kind, "Disabled" always last.
std::span<const uint16_t> MemoryProfileOptions(uint8_t kind);
uint8_t DisabledProfileOption(uint8_t kind);

struct ProfileState {
    uint8_t selected;
    uint16_t title;
    bool disabled; // the status text reads "Disabled" rather than the active profile's name
};

// The selector's state as the simple mode opens (reset after defaults were loaded).
ProfileState ReadProfileState(bool reset);
// Has the platform switch to the chosen option at once.
ProfileState SelectMemoryProfile(uint8_t selected);
