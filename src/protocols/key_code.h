// Keys with their shift and toggle state. The board installs this on the console-input handle; POST keys and the
// text dialogs do not work without it.
#pragma once

#include "uefi/simple_text_input_ex.h"

// In the toggle state: the record reports a change of state, and no key.
constexpr uint8_t KEY_STATE_CHANGE_ONLY = 0x40;

// A printable character comes without the shift key that made it.
struct KEY_CODE_DATA {
    EFI_INPUT_KEY Key;
    EFI_KEY_STATE KeyState;
    uint32_t KeyCode; // the physical key; 0 when not known
    uint32_t Reserved;
};
static_assert(sizeof(KEY_CODE_DATA) == 20 && offsetof(KEY_CODE_DATA, KeyCode) == 12);

struct KEY_CODE_PROTOCOL {
    static constexpr EFI_GUID Guid = "0ADFB62D-FF74-484C-8944-F85C4BEA87A8"_guid;

    EFI_STATUS (*Reset)(KEY_CODE_PROTOCOL*, bool extendedVerification);
    EFI_STATUS (*ReadKey)(KEY_CODE_PROTOCOL*, KEY_CODE_DATA* key);
    EFI_EVENT WaitForKey;
};
