#include "engine/text/strings.h"

#include "common/services.h"
#include "common/variables.h"
#include "engine/startup.h"
#include "engine/text/languages.h"
#include "engine/text/strings_neighbours.h"
#include "uefi/hii_string.h"

namespace {

constexpr std::string_view FallbackLanguage = "en-US";

EFI_HII_HANDLE Resolve(EFI_HII_HANDLE packages)
{
    return packages == OwnPackageList() ? ProgramHiiHandle : packages;
}

const EFI_HII_STRING_PROTOCOL* StringProtocol()
{
    static const EFI_HII_STRING_PROTOCOL* found;
    if (!found)
        found = LocateProtocol<EFI_HII_STRING_PROTOCOL>();
    return found;
}

// The language GetHiiString uses when it is given none: the current one, read from "PlatformLang" the first time.
AsciiString CurrentLanguage()
{
    if (CurrentLanguageCode[0] != 0)
        return AsciiString::Copy(ViewOf(CurrentLanguageCode, sizeof(CurrentLanguageCode)));
    const Bytes value = ReadVariableToPool(u"PlatformLang", EFI_GLOBAL_VARIABLE);
    // Without a platform language every text would vanish; English is what the package always has.
    if (value.empty())
        return AsciiString::Copy(FallbackLanguage);
    std::fill(std::begin(CurrentLanguageCode), std::end(CurrentLanguageCode), '\0');
    CopyText(CurrentLanguageCode, ViewOf(reinterpret_cast<const char*>(value.data()), value.size()));
    return AsciiString::Copy(ViewOf(CurrentLanguageCode, sizeof(CurrentLanguageCode)));
}

EFI_STATUS AskString(EFI_HII_HANDLE packages, EFI_STRING_ID id, const char* language, size_t* size, char16_t* buffer)
{
    return StringProtocol()->GetString(StringProtocol(), language, packages, id, buffer, size, nullptr);
}

// The length of the text in that language, its end included; 0 when it has none.
size_t TextSize(EFI_HII_HANDLE packages, EFI_STRING_ID id, const char* language)
{
    size_t size = 0;
    return AskString(packages, id, language, &size, nullptr) == EFI_BUFFER_TOO_SMALL ? size : 0;
}

// Texts made at run time are added in the languages that the platform lists only; a language of the package that the
// list leaves out lacks them, or holds them empty. Such a text comes in English, when English has it.
const char* WithEnglishForMissing(EFI_HII_HANDLE packages, EFI_STRING_ID id, const AsciiString& best)
{
    if (best.View() == FallbackLanguage || TextSize(packages, id, best.CStr()) > sizeof(char16_t))
        return best.CStr();
    return TextSize(packages, id, FallbackLanguage.data()) > sizeof(char16_t) ? FallbackLanguage.data() : best.CStr();
}

} // namespace

WideString GetHiiString(EFI_HII_HANDLE packages, EFI_STRING_ID id, const char16_t* language)
{
    if (!StringProtocol())
        return {};
    AsciiString chosen = language ? NarrowString(language) : CurrentLanguage();
    if (!chosen)
        return {};
    packages = Resolve(packages);

    size_t size = 0;
    WideString empty;
    EFI_STATUS status = GetStringWithLanguage(packages, id, chosen.CStr(), &size, nullptr);
    if (status == EFI_INVALID_PARAMETER) {
        empty = WideString::WithRoomFor(0);
        status = GetStringWithLanguage(packages, id, chosen.CStr(), &size, empty.Data());
    }
    if (EFI_ERROR(status) && size == 0) {
        for (const char* fallback : {"DEFAULT_LANGUAGE_CODE", FallbackLanguage.data()}) {
            status = AskString(packages, id, fallback, &size, empty.Data());
            if (!EFI_ERROR(status) || size != 0) {
                chosen = AsciiString::Copy(fallback);
                break;
            }
        }
        if (size == 0)
            return empty;
    }
    if (!chosen)
        return {};
    WideString text = WideString::WithRoomFor(size / sizeof(char16_t));
    if (!text || EFI_ERROR(GetStringWithLanguage(packages, id, chosen.CStr(), &size, text.Data())))
        return {};
    return text;
}

EFI_STATUS GetStringWithLanguage(EFI_HII_HANDLE packages, EFI_STRING_ID id, const char* language, size_t* size,
                                 char16_t* buffer)
{
    if (!StringProtocol())
        return EFI_NOT_FOUND;
    packages = Resolve(packages);
    const std::string_view platform = GetCurrentPlatformLang(false);
    const AsciiString supported = GetSupportedLanguages(packages);
    if (!supported)
        return EFI_NOT_FOUND;
    const AsciiString best =
        FindBestLanguage(supported, {ViewOf(language), platform, FallbackLanguage, FallbackLanguage, supported});
    if (!best)
        return EFI_NOT_FOUND;
    const EFI_STATUS status = AskString(packages, id, WithEnglishForMissing(packages, id, best), size, buffer);
    return status == EFI_INVALID_LANGUAGE ? GetStringInAnyLanguage(supported, packages, id, size, buffer) : status;
}

EFI_STATUS GetStringCurrentLanguage(EFI_HII_HANDLE packages, EFI_STRING_ID id, size_t* size, char16_t* buffer)
{
    if (!StringProtocol())
        return EFI_NOT_FOUND;
    packages = Resolve(packages);
    const std::string_view platform = GetCurrentPlatformLang(true);
    const AsciiString supported = GetSupportedLanguages(packages);
    if (!supported)
        return EFI_NOT_FOUND;
    const AsciiString best = FindBestLanguage(supported, {platform, FallbackLanguage, FallbackLanguage, supported});
    if (!best)
        return EFI_NOT_FOUND;
    const EFI_STATUS status = AskString(packages, id, WithEnglishForMissing(packages, id, best), size, buffer);
    return status == EFI_INVALID_LANGUAGE ? GetStringInAnyLanguage(supported, packages, id, size, buffer) : status;
}

namespace {

struct SharedString {
    EFI_HII_HANDLE packages;
    WideString text;
    EFI_STRING_ID id;
};
Vector<SharedString> SharedStrings;

} // namespace

EFI_STRING_ID SharedStringInAllLanguages(EFI_HII_HANDLE packages, WideView text)
{
    for (const SharedString& shared : SharedStrings) {
        if (shared.packages == packages && WideView{shared.text} == text)
            return shared.id;
    }
    const EFI_STRING_ID id = AddStringInAllLanguages(packages, text);
    if (id != 0 && id != NoString) {
        if (WideString copy = WideString::Copy(text))
            (void)SharedStrings.Append({packages, std::move(copy), id});
    }
    return id;
}

void ForgetSharedStrings()
{
    SharedStrings.Reset();
}

EFI_STRING_ID AddStringInAllLanguages(EFI_HII_HANDLE packages, WideView text)
{
    if (LanguageTable.empty())
        return NoString;
    const WideString copy = WideString::Copy(text);
    if (!copy)
        return NoString;
    packages = Resolve(packages);
    const auto set = [&](EFI_STRING_ID id, size_t row) {
        return SetTextForLanguage(packages, id, LanguageTable[row].wideCode.CStr(), copy.CStr());
    };

    const EFI_STRING_ID first = set(0, 0);
    if (first == NoString)
        return NoString;
    EFI_STRING_ID id = first;
    size_t creator = 0;
    // A row that refuses the id gets a new one, which every other row then takes. Each row may do so once, so two
    // rows that refuse each other's ids cannot keep the pass going.
    Vector<bool> restarted;
    if (!restarted.Resize(LanguageTable.size()))
        return first;
    for (size_t row = 0; row < LanguageTable.size(); ++row) {
        if (row == creator || set(id, row) != NoString)
            continue;
        if (restarted[row])
            continue;
        const EFI_STRING_ID created = set(0, row);
        if (created == NoString)
            return first;
        restarted[row] = true;
        id = created;
        creator = row;
        row = SIZE_MAX; // the pass starts again from row 0
    }
    return id;
}
