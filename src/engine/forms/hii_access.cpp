#include "engine/forms/hii_access.h"

#include "common/services.h"
#include "engine/text/languages.h"
#include "engine/text/strings.h"
#include "engine/text/strings_neighbours.h"
#include "uefi/device_path_to_text.h"
#include "uefi/unicode_collation.h"

#include <optional>

HiiProtocols Hii;

namespace {

constexpr size_t LanguageListFirstSize = 4096;
constexpr size_t CodePoints = 0x10000;

// One byte per UCS-2 code point: the glyph's width in pixels, 0 until measured.
uint8_t* GlyphWidths;

EFI_DEVICE_PATH_TO_TEXT_PROTOCOL* PathToText;

template <typename Protocol>
EFI_STATUS Locate(Protocol*& interface)
{
    if (!interface)
        interface = LocateProtocol<Protocol>();
    return interface ? EFI_SUCCESS : EFI_NOT_FOUND;
}

AsciiString PackageLanguages(EFI_HII_HANDLE handle)
{
    auto languages = AsciiString::WithRoomFor(LanguageListFirstSize);
    size_t size = LanguageListFirstSize;
    EFI_STATUS status = Hii.strings->GetLanguages(Hii.strings, handle, languages.Data(), &size);
    if (status == EFI_BUFFER_TOO_SMALL) {
        languages = AsciiString::WithRoomFor(size);
        if (!languages)
            return {};
        status = Hii.strings->GetLanguages(Hii.strings, handle, languages.Data(), &size);
    }
    return EFI_ERROR(status) ? AsciiString{} : std::move(languages);
}

// The glyph's width in pixels, or nothing when the font fails.
std::optional<uint8_t> MeasureGlyph(char16_t c)
{
    if (GlyphWidths[c] != 0)
        return GlyphWidths[c];
    EFI_IMAGE_OUTPUT* image = nullptr;
    size_t baseline = 0;
    char16_t measured = c;
    EFI_STATUS status = Hii.font->GetGlyph(Hii.font, c, nullptr, &image, &baseline);
    if (!EFI_ERROR(status) && !image) {
        // Without a glyph of its own the character takes the room of a space.
        measured = u' ';
        status = Hii.font->GetGlyph(Hii.font, measured, nullptr, &image, &baseline);
    }
    if (EFI_ERROR(status))
        return std::nullopt;
    if (!image)
        return uint8_t{0};
    GlyphWidths[measured] = static_cast<uint8_t>(image->Width);
    FreePoolBuffer(image->Image.Bitmap);
    FreePoolBuffer(image);
    return GlyphWidths[measured];
}

} // namespace

EFI_STATUS LocateHiiProtocols()
{
    EFI_STATUS status = Locate(Hii.font);
    if (!EFI_ERROR(status))
        status = Locate(Hii.database);
    if (!EFI_ERROR(status))
        status = Locate(Hii.strings);
    if (!EFI_ERROR(status))
        status = Locate(Hii.routing);
    return status;
}

EFI_STATUS LocateUnicodeCollation(EFI_UNICODE_COLLATION_PROTOCOL** collation)
{
    *collation = LocateProtocol<EFI_UNICODE_COLLATION_PROTOCOL>();
    if (!*collation)
        *collation = LocateProtocol<EFI_UNICODE_COLLATION_PROTOCOL>(EFI_UNICODE_COLLATION_PROTOCOL::FirstGuid);
    return *collation ? EFI_SUCCESS : EFI_NOT_FOUND;
}

EFI_STRING_ID SetStringForLanguage(EFI_HII_HANDLE handle, EFI_STRING_ID id, const char16_t* language,
                                   const char16_t* text)
{
    if (EFI_ERROR(LocateHiiProtocols()) || !text)
        return NoString;
    const AsciiString wanted = NarrowString(ViewOf(language));
    const AsciiString supported = PackageLanguages(handle);
    if (supported.IsEmpty())
        return NoString;
    const AsciiString best = FindBestLanguage(supported, {wanted.View()});
    if (!best)
        return NoString;
    if (id != 0)
        return EFI_ERROR(Hii.strings->SetString(Hii.strings, handle, id, best.CStr(), text, nullptr)) ? NoString : id;
    EFI_STRING_ID created = 0;
    const EFI_STATUS status =
        Hii.strings->NewString(Hii.strings, handle, &created, best.CStr(), nullptr, text, nullptr);
    return EFI_ERROR(status) ? NoString : created;
}

EFI_STRING_ID SetStringInAllLanguages(EFI_HII_HANDLE handle, EFI_STRING_ID id, const char16_t* text)
{
    for (const LANGUAGE_ENTRY& language : LanguageTable) {
        const EFI_STRING_ID answer = SetStringForLanguage(handle, id, language.wideCode.CStr(), text);
        if (answer != NoString)
            id = answer;
    }
    return id;
}

size_t GetStringDisplayWidth(WideView text)
{
    if (text.empty() || EFI_ERROR(Locate(Hii.font)))
        return 0;
    if (!GlyphWidths && !(GlyphWidths = static_cast<uint8_t*>(AllocZeroedPool(CodePoints))))
        return 0;
    size_t pixels = 0;
    for (const char16_t c : text) {
        const auto width = MeasureGlyph(c);
        if (!width)
            break;
        pixels += *width;
    }
    return pixels / EFI_GLYPH_WIDTH * DisplayUnitsPerCell;
}

size_t GetStringDisplayCells(EFI_HII_HANDLE handle, EFI_STRING_ID id)
{
    if (id == NoString)
        return 0;
    const WideString text = GetHiiString(handle, id);
    return text ? GetStringDisplayWidth(text.CStr()) / DisplayUnitsPerCell : 0;
}

size_t GetTextBlockDisplayCells(EFI_HII_HANDLE handle, EFI_STRING_ID id)
{
    if (id == NoString)
        return 0;
    const WideString text = GetHiiString(handle, id);
    size_t widest = 0;
    for (WideView rest = text.View();;) {
        const auto end = rest.find(u"\r\n");
        widest = std::max(widest, GetStringDisplayWidth(rest.substr(0, end)) / DisplayUnitsPerCell);
        if (end == WideView::npos)
            return widest;
        rest.remove_prefix(end + 2);
    }
}

void FreeGlyphWidthCache()
{
    FreePoolAndNull(GlyphWidths);
}

EFI_STATUS GetHiiHandleDevicePath(EFI_HII_HANDLE handle, const EFI_DEVICE_PATH_PROTOCOL** path)
{
    if (const EFI_STATUS status = LocateHiiProtocols(); EFI_ERROR(status))
        return status;
    EFI_HANDLE driver = nullptr;
    if (const EFI_STATUS status = Hii.database->GetPackageListHandle(Hii.database, handle, &driver); EFI_ERROR(status))
        return status;
    const auto* found = HandleProtocol<EFI_DEVICE_PATH_PROTOCOL>(driver);
    if (!found)
        return EFI_NOT_FOUND;
    *path = found;
    return EFI_SUCCESS;
}

EFI_STATUS DevicePathToTextCached(const EFI_DEVICE_PATH_PROTOCOL* path, WideString& text)
{
    if (const EFI_STATUS status = Locate(PathToText); EFI_ERROR(status))
        return status;
    text = WideString::Adopt(PathToText->ConvertDevicePathToText(path, false, false));
    return text ? EFI_SUCCESS : EFI_OUT_OF_RESOURCES;
}

WideString DevicePathTextOfHandle(EFI_HII_HANDLE handle)
{
    const EFI_DEVICE_PATH_PROTOCOL* path = nullptr;
    WideString text;
    if (!EFI_ERROR(GetHiiHandleDevicePath(handle, &path)))
        DevicePathToTextCached(path, text);
    return text;
}

EFI_STRING_ID SetTextForLanguage(EFI_HII_HANDLE packages, EFI_STRING_ID id, const char16_t* language,
                                 const char16_t* text)
{
    return SetStringForLanguage(packages, id, language, text);
}
