// Strings of a package list, by id and language.
#pragma once

#include "uefi/hii.h"

struct EFI_HII_STRING_PROTOCOL {
    static constexpr EFI_GUID Guid = "0FD96974-23AA-4CDC-B9CB-98D17750322A"_guid;

    EFI_STATUS(*NewString)
    (const EFI_HII_STRING_PROTOCOL*, EFI_HII_HANDLE, EFI_STRING_ID* id, const char* language,
     const char16_t* languageName, const char16_t* text, const void* fontInfo);
    EFI_STATUS(*GetString)
    (const EFI_HII_STRING_PROTOCOL*, const char* language, EFI_HII_HANDLE, EFI_STRING_ID, char16_t* text, size_t* size,
     void** fontInfo);
    EFI_STATUS(*SetString)
    (const EFI_HII_STRING_PROTOCOL*, EFI_HII_HANDLE, EFI_STRING_ID, const char* language, const char16_t* text,
     const void* fontInfo);
    EFI_STATUS (*GetLanguages)(const EFI_HII_STRING_PROTOCOL*, EFI_HII_HANDLE, char* languages, size_t* size);
    void* GetSecondaryLanguages;
};
