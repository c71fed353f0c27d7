// The engine's texts: HII strings of the program's own package list, fetched in the current language when shown.
#pragma once

#include "common/text.h"
#include "uefi/hii.h"

// Stands for the program's own package list wherever a package-list handle is taken.
inline EFI_HII_HANDLE OwnPackageList()
{
    return reinterpret_cast<EFI_HII_HANDLE>(~uintptr_t{0});
}

constexpr EFI_STRING_ID NoString = 0xFFFF;

// The text in `language` (UCS-2 code), else the current one, else "en-US"; null when there is none.
WideString GetHiiString(EFI_HII_HANDLE packages, EFI_STRING_ID id, const char16_t* language = nullptr);

// Makes a run-time text available under one id in every language of the language table; NoString on failure.
EFI_STRING_ID AddStringInAllLanguages(EFI_HII_HANDLE packages, WideView text);
// The same for a text that nobody changes later: one added to the package before comes back with its id, so that
// lists made afresh each time a page opens do not add their names to the package again on every visit.
EFI_STRING_ID SharedStringInAllLanguages(EFI_HII_HANDLE packages, WideView text);
// The memory of the shared texts goes, as the setup closes; the texts stay in their packages.
void ForgetSharedStrings();

// As HII GetString, in the best of the package's languages for `language`.
EFI_STATUS GetStringWithLanguage(EFI_HII_HANDLE packages, EFI_STRING_ID id, const char* language, size_t* size,
                                 char16_t* buffer);
// The same for the current platform language, read again on every call.
EFI_STATUS GetStringCurrentLanguage(EFI_HII_HANDLE packages, EFI_STRING_ID id, size_t* size, char16_t* buffer);

// The title and help of the form set, from its first op. EFI_INVALID_PARAMETER when no form set has that handle.
EFI_STATUS GetFormSetTitle(EFI_HII_HANDLE handle, EFI_STRING_ID* title, EFI_STRING_ID* help);
