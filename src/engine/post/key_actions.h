// From a key to the action that controls, boxes, menus and widgets act on.
#pragma once

#include "engine/control_action.h"
#include "protocols/key_code.h"

#include <array>

// One row of the key table. A row matches when the character, the scan code and the shift state all do.
struct KEY_ACTION_ENTRY {
    uint8_t Action; // a CONTROL_ACTION
    uint8_t Reserved;
    char16_t Character;
    uint16_t ScanCode;
    uint16_t Reserved2;
    uint32_t ShiftState;
};
static_assert(sizeof(KEY_ACTION_ENTRY) == 12);

extern const std::array<KEY_ACTION_ENTRY, 18> KeyActionTable;

// Whether a key's shift state satisfies a wanted one. A wanted pair of both left and right bits accepts either key;
// the state-valid bit is never compared.
bool MatchShiftState(uint32_t actual, uint32_t wanted);

// The engine's own translation: the first row that matches, else letters and digits, else nothing.
CONTROL_ACTION MapKeyToActionDefault(const KEY_CODE_DATA& key);

// The translation that the board's hook chooses; MapKeyToActionDefault when it has no handler.
CONTROL_ACTION MapKeyToAction(const KEY_CODE_DATA& key);
