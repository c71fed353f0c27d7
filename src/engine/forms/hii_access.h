// The engine's way into the HII database: the protocols, run-time texts, display widths and device paths.
#pragma once

#include "common/text.h"
#include "uefi/device_path.h"
#include "uefi/hii_config_routing.h"
#include "uefi/hii_database.h"
#include "uefi/hii_font.h"
#include "uefi/hii_string.h"

struct EFI_UNICODE_COLLATION_PROTOCOL;

struct HiiProtocols {
    EFI_HII_FONT_PROTOCOL* font = nullptr;
    EFI_HII_DATABASE_PROTOCOL* database = nullptr;
    EFI_HII_STRING_PROTOCOL* strings = nullptr;
    EFI_HII_CONFIG_ROUTING_PROTOCOL* routing = nullptr;
};

extern HiiProtocols Hii;

// Cheap to repeat: what was found stays found. The status of the first protocol that is missing.
EFI_STATUS LocateHiiProtocols();

EFI_STATUS LocateUnicodeCollation(EFI_UNICODE_COLLATION_PROTOCOL** collation);

// A new text (id 0) or a new text for an id, in the package's best language for `language`; 0xFFFF on failure.
EFI_STRING_ID SetStringForLanguage(EFI_HII_HANDLE handle, EFI_STRING_ID id, const char16_t* language,
                                   const char16_t* text);
// The same in every language of the language table; a language that refuses the text keeps the id.
EFI_STRING_ID SetStringInAllLanguages(EFI_HII_HANDLE handle, EFI_STRING_ID id, const char16_t* text);

// In units where one narrow text cell is 19.
constexpr size_t DisplayUnitsPerCell = 19;
// Of a whole text or of a part of one that need not be terminated.
size_t GetStringDisplayWidth(WideView text);
inline size_t GetStringDisplayWidth(const char16_t* text)
{
    return text ? GetStringDisplayWidth(ViewOf(text)) : 0;
}
size_t GetStringDisplayCells(EFI_HII_HANDLE handle, EFI_STRING_ID id);
// The widest of the CR LF separated lines.
size_t GetTextBlockDisplayCells(EFI_HII_HANDLE handle, EFI_STRING_ID id);
void FreeGlyphWidthCache();

EFI_STATUS GetHiiHandleDevicePath(EFI_HII_HANDLE handle, const EFI_DEVICE_PATH_PROTOCOL** path);
EFI_STATUS DevicePathToTextCached(const EFI_DEVICE_PATH_PROTOCOL* path, WideString& text);
// The text of the device path of the driver that published the package list; null when there is none.
WideString DevicePathTextOfHandle(EFI_HII_HANDLE handle);
