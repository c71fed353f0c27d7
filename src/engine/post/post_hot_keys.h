// The engine's POST hot keys, its reading of a click as a control action, and its colour set.
#pragma once

#include "engine/control_action.h"
#include "uefi/base.h"

#include <array>
#include <cstdint>

// What a pointer event says to a control; the kind follows the record's first eight bytes.
struct PointerEventRecord {
    uint8_t reserved[8];
    uint32_t kind;
};

// The engine's colours, asked for by position; a control names the positions that it wants.
struct ControlColors {
    uint8_t* colors[15];
};

// Default of HOOK_CHECK_POST_KEY: reads the keys typed since the last round, and acts on the first.
void ReadPostHotKeys();
CONTROL_ACTION MapClickToActionDefault(const PointerEventRecord& event);
// The translation that the board's hook chooses; the engine's own when it has no row.
CONTROL_ACTION MapClickToAction(const PointerEventRecord& event);
// What the engine hands out by default, by position. The text-mode pages give the positions of the backgrounds their
// frame's colour while they build the frame's controls.
extern std::array<uint8_t, 15> EngineControlColors;
EFI_STATUS GetControlColorsDefault(ControlColors& colors);
// The colours that the board's hook chooses: writes each position asked for, and returns the last handler's status.
EFI_STATUS GetControlColors(ControlColors& colors);

// The boot-menu message is printed once per boot.
extern bool BootMenuMessageShown;
