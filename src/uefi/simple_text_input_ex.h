// Keys from the console, with their shift and toggle state.
#pragma once

#include "uefi/simple_text_input.h"

constexpr uint32_t EFI_SHIFT_STATE_VALID = 0x80000000;
constexpr uint32_t EFI_RIGHT_SHIFT_PRESSED = 0x01;
constexpr uint32_t EFI_LEFT_SHIFT_PRESSED = 0x02;
constexpr uint32_t EFI_RIGHT_CONTROL_PRESSED = 0x04;
constexpr uint32_t EFI_LEFT_CONTROL_PRESSED = 0x08;
constexpr uint32_t EFI_RIGHT_ALT_PRESSED = 0x10;
constexpr uint32_t EFI_LEFT_ALT_PRESSED = 0x20;
constexpr uint32_t EFI_RIGHT_LOGO_PRESSED = 0x40;
constexpr uint32_t EFI_LEFT_LOGO_PRESSED = 0x80;
constexpr uint32_t EFI_MENU_KEY_PRESSED = 0x100;
constexpr uint32_t EFI_SYS_REQ_PRESSED = 0x200;

constexpr uint8_t EFI_TOGGLE_STATE_VALID = 0x80;
constexpr uint8_t EFI_SCROLL_LOCK_ACTIVE = 0x01;
constexpr uint8_t EFI_NUM_LOCK_ACTIVE = 0x02;
constexpr uint8_t EFI_CAPS_LOCK_ACTIVE = 0x04;

struct EFI_KEY_STATE {
    uint32_t KeyShiftState;
    uint8_t KeyToggleState;
};

struct EFI_KEY_DATA {
    EFI_INPUT_KEY Key;
    EFI_KEY_STATE KeyState;
};

struct EFI_SIMPLE_TEXT_INPUT_EX_PROTOCOL {
    static constexpr EFI_GUID Guid = "DD9E7534-7762-4698-8C14-F58517A625AA"_guid;

    EFI_STATUS (*Reset)(EFI_SIMPLE_TEXT_INPUT_EX_PROTOCOL*, bool extendedVerification);
    EFI_STATUS (*ReadKeyStrokeEx)(EFI_SIMPLE_TEXT_INPUT_EX_PROTOCOL*, EFI_KEY_DATA* key);
    EFI_EVENT WaitForKeyEx;
    EFI_STATUS (*SetState)(EFI_SIMPLE_TEXT_INPUT_EX_PROTOCOL*, uint8_t* toggleState);
    EFI_STATUS(*RegisterKeyNotify)
    (EFI_SIMPLE_TEXT_INPUT_EX_PROTOCOL*, EFI_KEY_DATA*, EFI_STATUS (*notify)(EFI_KEY_DATA*), void** registration);
    EFI_STATUS (*UnregisterKeyNotify)(EFI_SIMPLE_TEXT_INPUT_EX_PROTOCOL*, void* registration);
};
