// The text console.
#pragma once

#include "uefi/base.h"

enum : uint8_t {
    EFI_BLACK,
    EFI_BLUE,
    EFI_GREEN,
    EFI_CYAN,
    EFI_RED,
    EFI_MAGENTA,
    EFI_BROWN,
    EFI_LIGHTGRAY,
    EFI_DARKGRAY,
    EFI_LIGHTBLUE,
    EFI_LIGHTGREEN,
    EFI_LIGHTCYAN,
    EFI_LIGHTRED,
    EFI_LIGHTMAGENTA,
    EFI_YELLOW,
    EFI_WHITE,
};

constexpr uint8_t EFI_TEXT_ATTR(uint8_t foreground, uint8_t background)
{
    return static_cast<uint8_t>(foreground | background << 4);
}

struct EFI_SIMPLE_TEXT_OUTPUT_MODE {
    int32_t MaxMode;
    int32_t Mode;
    int32_t Attribute;
    int32_t CursorColumn;
    int32_t CursorRow;
    bool CursorVisible;
};

struct EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL {
    static constexpr EFI_GUID Guid = "387477C2-69C7-11D2-8E39-00A0C969723B"_guid;

    EFI_STATUS (*Reset)(EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL*, bool extendedVerification);
    EFI_STATUS (*OutputString)(EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL*, const char16_t* text);
    EFI_STATUS (*TestString)(EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL*, const char16_t* text);
    EFI_STATUS (*QueryMode)(EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL*, size_t mode, size_t* columns, size_t* rows);
    EFI_STATUS (*SetMode)(EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL*, size_t mode);
    EFI_STATUS (*SetAttribute)(EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL*, size_t attribute);
    EFI_STATUS (*ClearScreen)(EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL*);
    EFI_STATUS (*SetCursorPosition)(EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL*, size_t column, size_t row);
    EFI_STATUS (*EnableCursor)(EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL*, bool visible);
    EFI_SIMPLE_TEXT_OUTPUT_MODE* Mode;
};
