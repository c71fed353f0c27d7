// The engine's face to the platform and to other drivers during POST. Member 0 runs the whole road from POST through
// setup to the boot of an option; the others print POST messages and show the engine's text-mode boxes and menus.
#pragma once

#include "uefi/hii.h"
#include "uefi/simple_text_input.h"

// What a call of the progress box member does with the box.
enum ProgressBoxState : uint8_t {
    ProgressOpen = 1,
    ProgressUpdate = 2,
    ProgressClose = 3,
};

// One entry of a POST menu.
struct MENU_ITEM {
    enum Kind : uint8_t { Normal = 0, Unselectable = 1, Hidden = 2, HiddenKey = 3 };

    EFI_STRING_ID text; // also the item's identity
    uint16_t reserved;
    uint16_t scanCode; // of a hidden key item
    char16_t character;
    uint32_t shiftState;
    void (*callback)(void* context, void* menu, uint16_t* selection, void* reserved);
    void* context;
    Kind kind;
};
static_assert(sizeof(MENU_ITEM) == 40 && offsetof(MENU_ITEM, kind) == 32);

// One field of the text-entry box.
struct TEXT_ENTRY_ITEM {
    enum Filter : uint8_t { Digits = 1, Letters = 2, LettersAndDigits = 3, CallerFilter = 4 };

    EFI_STRING_ID label;
    uint8_t maximumLength;
    uint8_t filter;
    uint8_t masked;
    char16_t* text; // the initial text in, the result out
};
static_assert(sizeof(TEXT_ENTRY_ITEM) == 16);

// A key that ends a button box, and the key that did.
struct BOX_KEY {
    uint16_t scanCode;
    char16_t character;
    uint32_t shiftState;
};
static_assert(sizeof(BOX_KEY) == 8);

using TEXT_ENTRY_FILTER = bool (*)(size_t field, char16_t character, const char16_t* text);

struct POST_MANAGER_PROTOCOL {
    static constexpr EFI_GUID Guid = "8A91B1E1-56C7-4ADC-ABEB-1C2CA1729EFF"_guid;

    EFI_STATUS (*RunPostFlow)();
    EFI_STATUS (*PrintPostLine)(const char16_t* text);
    EFI_STATUS (*PrintPostText)(const char16_t* text, size_t mode);
    EFI_STATUS(*DrawLogoText)
    (const char16_t* text, size_t x, size_t y, uint32_t placement, uint32_t foreground, uint32_t background);
    EFI_STATUS (*ShowPostMessageBox)(const char16_t* title, const char16_t* message, uint32_t boxType, uint8_t* result);
    EFI_STATUS (*SwitchToTextPost)();
    EFI_STATUS (*SetPostCursor)(uint64_t column, uint64_t row);
    EFI_STATUS (*GetPostCursor)(uint64_t* column, uint64_t* row);
    EFI_STATUS (*StartProgressBar)(uint64_t x, uint64_t y, uint64_t width, uint64_t height, uint64_t steps);
    EFI_STATUS (*StepProgressBar)();
    uint32_t (*QueryPostStatus)();
    EFI_STATUS (*ShowTimedInfoBox)(const char16_t* title, const char16_t* message, uint64_t seconds, void** box);
    EFI_STATUS (*SetPostAttribute)(uint8_t attribute);
    EFI_STATUS(*ShowPostMenu)
    (EFI_HII_HANDLE, EFI_STRING_ID title, EFI_STRING_ID help, MENU_ITEM* items, size_t count, uint16_t* selection);
    EFI_STATUS(*ShowButtonBox)
    (const char16_t* title, const char16_t* message, const char16_t* help, uint8_t flags, uint8_t boxType,
     const void* buttons, uint16_t buttonsLength, const BOX_KEY* keys, uint16_t keyCount, uint8_t* answer,
     BOX_KEY* matchedKey);
    EFI_STATUS(*ShowPostProgressBox)
    (uint8_t operation, const char16_t* title, const char16_t* message, const char16_t* text, uint8_t percentage,
     void** box, BOX_KEY* key);
    EFI_STATUS (*GetPostAttribute)(uint8_t* attribute);
    EFI_STATUS(*ShowTextEntryBox)
    (EFI_HII_HANDLE, EFI_STRING_ID title, TEXT_ENTRY_ITEM* fields, uint16_t count, TEXT_ENTRY_FILTER filter);
};
static_assert(sizeof(POST_MANAGER_PROTOCOL) == 18 * sizeof(void*));

// Tells the engine that the boot logo is no longer on the screen.
struct LOGO_INVALIDATE_PROTOCOL {
    static constexpr EFI_GUID Guid = "73905351-EB4D-4637-A83B-D1BF6C1C48EB"_guid;

    EFI_STATUS (*InvalidateBootLogo)();
};

// Installed with a null interface while a boot entry is being started.
struct BOOT_IN_PROGRESS_PROTOCOL {
    static constexpr EFI_GUID Guid = "C8AC3A9A-3AEA-4526-A2A3-B57E7F68C37E"_guid;
};
