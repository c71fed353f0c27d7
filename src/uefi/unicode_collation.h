// Case rules and wildcard matching of the firmware's language.
#pragma once

#include "uefi/base.h"

struct EFI_UNICODE_COLLATION_PROTOCOL {
    static constexpr EFI_GUID Guid = "A4C751FC-23AE-4C3E-92E9-4964CF63F349"_guid;
    // The first version, which older firmware installs instead.
    static constexpr EFI_GUID FirstGuid = "1D85CD7F-F43D-11D2-9A0C-0090273FC14D"_guid;

    intptr_t (*StriColl)(EFI_UNICODE_COLLATION_PROTOCOL*, char16_t* a, char16_t* b);
    bool (*MetaiMatch)(EFI_UNICODE_COLLATION_PROTOCOL*, char16_t* text, char16_t* pattern);
    void (*StrLwr)(EFI_UNICODE_COLLATION_PROTOCOL*, char16_t* text);
    void (*StrUpr)(EFI_UNICODE_COLLATION_PROTOCOL*, char16_t* text);
    void (*FatToStr)(EFI_UNICODE_COLLATION_PROTOCOL*, size_t size, char* fat, char16_t* text);
    bool (*StrToFat)(EFI_UNICODE_COLLATION_PROTOCOL*, char16_t* text, size_t size, char* fat);
    char* SupportedLanguages;
};
