// The engine's face to the board's other drivers while the advanced setup runs: the cached setup variables, reading
// and writing a setup variable by id, message boxes in the setup's own style, the edit box, the overclocking-profile
// popup and the standard defaults.
#pragma once

#include "uefi/hii.h"

// The box of ShowHiiMessageBox: both strings come from one package.
struct SETUP_SERVICES_MESSAGE {
    uint16_t unused;
    EFI_STRING_ID title;
    EFI_HII_HANDLE handle;
    EFI_STRING_ID message;
};

// The working values by variable id, and the variable list of the static setup data; both stay the engine's.
struct SETUP_VARIABLE_CACHE_VIEW {
    const void* cache;
    const void* variables;
};

struct SETUP_SERVICES_PROTOCOL {
    static constexpr EFI_GUID Guid = "451175CF-377B-4BBC-B0C3-F592C4920871"_guid;
    // Signalled each time the advanced setup opens.
    static constexpr EFI_GUID ReadyGroup = "56A12F31-1AE8-47E8-AB28-4AAF6BDAA834"_guid;

    EFI_STATUS (*GetVariableCache)(SETUP_VARIABLE_CACHE_VIEW* view);
    EFI_STATUS (*WriteVariableById)(uint32_t id, const void* buffer, size_t size);
    // A new pool copy of the stored variable, or null.
    void* (*ReadVariableById)(uint32_t id, size_t* size);
    // The answer byte; 0xFF when the box could not be shown.
    uint8_t (*ShowHiiMessageBox)(const SETUP_SERVICES_MESSAGE* message, uint8_t boxType);
    EFI_STATUS (*FindCachedVariable)(const char16_t* name, const EFI_GUID* guid, void** buffer, size_t* size);
    uint64_t (*GetTextInputFlags)();
    EFI_STATUS (*Reserved)();
    // The edit box: it starts with the buffer's text, takes at most length characters and, when confirmed, writes
    // them back with their terminator, so the buffer has room for length + 1 characters.
    EFI_STATUS(*ShowServiceMessageBox)
    (EFI_HII_HANDLE handle, EFI_STRING_ID title, EFI_STRING_ID prompt, char16_t* buffer, uint64_t length);
    EFI_STATUS (*LaunchOcProfile)(void* profileHandler);
    void (*LoadStandardDefaults)();
};
static_assert(sizeof(SETUP_SERVICES_PROTOCOL) == 10 * sizeof(void*));
