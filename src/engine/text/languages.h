// The engine's languages: the table of the platform's supported languages, the current language, and the matching of
// language codes against the languages of a package list.
#pragma once

#include "common/text.h"
#include "uefi/hii.h"

// One row for each language that "PlatformLangCodes" lists.
struct LANGUAGE_ENTRY {
    AsciiString code; // as "en-US"
    WideString wideCode;
    WideString name;               // the language's own name, string 1 of the program's package in that language
    EFI_STRING_ID nameId = 0xFFFF; // of that name, added in every language of the table
};

extern Vector<LANGUAGE_ENTRY> LanguageTable;

// The table as another driver's display services read it through the shared items: rows of the texts' addresses and
// the name's id, one after another, with their count. Made again with the table and when a name's id changes.
struct SHARED_LANGUAGE_ENTRY {
    const char* code;
    const char16_t* wideCode;
    const char16_t* name;
    EFI_STRING_ID nameId;
};
extern SHARED_LANGUAGE_ENTRY* SharedLanguageTable;
extern size_t SharedLanguageCount;
void PublishLanguageTable();

// The current language as 8-bit text, zero-terminated; empty until GetHiiString first needs it. The front end
// rewrites it when the user picks another language.
extern char CurrentLanguageCode[40];

// Rebuilds LanguageTable.
void InitLanguageTable();

// The layer's copy of "PlatformLang", "en-US" when it cannot be read. Never null.
const char* GetCurrentPlatformLang(bool reread);

// The package list's languages, separated by ';'; null when it has none.
AsciiString GetSupportedLanguages(EFI_HII_HANDLE handle);

// The supported entry that best matches the first candidate that matches any; null when none does. A candidate
// that is the whole list stands for its first entry.
AsciiString FindBestLanguage(std::string_view supported, std::initializer_list<std::string_view> candidates);

// HII GetString in each of the supported languages in turn, until one answers other than EFI_INVALID_LANGUAGE.
EFI_STATUS GetStringInAnyLanguage(std::string_view supported, EFI_HII_HANDLE handle, EFI_STRING_ID id, size_t* size,
                                  char16_t* buffer);

// Pushes a buffer variable's new content into the Form Browser's copy of it.
EFI_STATUS SetBrowserData(ByteSpan block, const EFI_GUID& vendor, const char16_t* name);

// Removes every "&VALUE=" element, which leaves a request for the same offsets and widths.
void StripConfigValues(std::span<char16_t> config);
