// Where the engine's strings meet the forms layer, which writes texts into package lists.
#pragma once

#include "uefi/hii.h"

// A new text (id 0), or a new text for an id, in the package's best language for `language`; 0xFFFF on failure.
EFI_STRING_ID SetTextForLanguage(EFI_HII_HANDLE packages, EFI_STRING_ID id, const char16_t* language,
                                 const char16_t* text);
