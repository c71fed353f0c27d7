// Texts of the program's own package list.
#pragma once

#include "common/text.h"
#include "generated/string_ids.h"
#include "uefi/hii.h"

// In the platform's language, else in English; null when the package or the text is missing.
WideString GetProgramString(EFI_STRING_ID id, const char* language = nullptr);

// The languages of the program's package, as "en-US;fr-FR;..."; null without the package.
AsciiString GetProgramLanguages();

EFI_STATUS SetProgramString(EFI_STRING_ID id, const char* language, WideView text);
