// Keys from the console.
#pragma once

#include "uefi/base.h"

enum : uint16_t {
    SCAN_NULL,
    SCAN_UP,
    SCAN_DOWN,
    SCAN_RIGHT,
    SCAN_LEFT,
    SCAN_HOME,
    SCAN_END,
    SCAN_INSERT,
    SCAN_DELETE,
    SCAN_PAGE_UP,
    SCAN_PAGE_DOWN,
    SCAN_F1,
    SCAN_F2,
    SCAN_F3,
    SCAN_F4,
    SCAN_F5,
    SCAN_F6,
    SCAN_F7,
    SCAN_F8,
    SCAN_F9,
    SCAN_F10,
    SCAN_F11,
    SCAN_F12,
    SCAN_ESC,
};

constexpr char16_t CHAR_BACKSPACE = u'\b';
constexpr char16_t CHAR_TAB = u'\t';
constexpr char16_t CHAR_LINEFEED = u'\n';
constexpr char16_t CHAR_CARRIAGE_RETURN = u'\r';

struct EFI_INPUT_KEY {
    uint16_t ScanCode;
    char16_t UnicodeChar;
};

struct EFI_SIMPLE_TEXT_INPUT_PROTOCOL {
    static constexpr EFI_GUID Guid = "387477C1-69C7-11D2-8E39-00A0C969723B"_guid;

    EFI_STATUS (*Reset)(EFI_SIMPLE_TEXT_INPUT_PROTOCOL*, bool extendedVerification);
    EFI_STATUS (*ReadKeyStroke)(EFI_SIMPLE_TEXT_INPUT_PROTOCOL*, EFI_INPUT_KEY* key);
    EFI_EVENT WaitForKey;
};
