/*
 * Serves the texts of a package list, kept as one map from id to text for each language, with ids
 * shared by all languages of the list. Texts arrive in string packages, which AddStringPackage
 * decodes for the database, or one at a time through NewString. Both keep the list's last string
 * id at the highest one in use, from which NewString numbers on and against which SetString
 * checks.
 */
#include "common/byte_reader.h"
#include "common/services.h"
#include "common/text.h"
#include "tests/firmware/hii_database.h"
#include "tests/firmware/memory.h"
#include "uefi/hii_string.h"

namespace sim {
namespace {

using Self = const EFI_HII_STRING_PROTOCOL*;

// Case does not matter, so "en-US" finds "en-us". The pointer goes into a vector and is no longer
// valid once a language is added.
StringPackage* FindLanguage(PackageList& list, std::string_view language)
{
    const auto found = std::ranges::find_if(
        list.strings, [&](const auto& each) { return EqualIgnoringCase(each.language, language); });
    return found == list.strings.end() ? nullptr : &*found;
}

// As on the stock firmware, a new id is an empty text in every other language.
EFI_STATUS NewString(Self, EFI_HII_HANDLE handle, EFI_STRING_ID* id, const char* language, const char16_t*,
                     const char16_t* text, const void*)
{
    auto* list = FindPackageList(handle);
    // An unknown list is reported ahead of the missing arguments.
    if (!list || !language || !text)
        return list ? EFI_INVALID_PARAMETER : EFI_NOT_FOUND;
    // A language that is new to the list starts without the texts of earlier ids; GetString
    // answers those with EFI_INVALID_LANGUAGE while another language has them.
    if (!FindLanguage(*list, language))
        list->strings.push_back({language});
    *id = ++list->lastStringId;
    for (auto& package : list->strings)
        package.texts[*id] = u"";
    // Comes after the loop, which would otherwise empty the text again.
    FindLanguage(*list, language)->texts[*id] = text;
    return EFI_SUCCESS;
}

EFI_STATUS GetString(Self, const char* language, EFI_HII_HANDLE handle, EFI_STRING_ID id, char16_t* text, size_t* size,
                     void**)
{
    // A null buffer is accepted only with a size of zero, as in a call that asks for the size.
    if (!handle || !language || id == 0 || (!text && *size != 0))
        return EFI_INVALID_PARAMETER;
    auto* list = FindPackageList(handle);
    if (!list)
        return EFI_NOT_FOUND;
    const auto holdsId = [&](const StringPackage& package) { return package.texts.contains(id); };
    const auto* package = FindLanguage(*list, language);
    // The terminating null is part of the copy, so "abc" needs 8 bytes.
    if (package && holdsId(*package))
        return CopyToCaller(BytesOfRange(package->texts.at(id) + u'\0'), text, size);
    // Tells an id that exists in another language from one that exists nowhere.
    return std::ranges::any_of(list->strings, holdsId) ? EFI_INVALID_LANGUAGE : EFI_NOT_FOUND;
}

EFI_STATUS SetString(Self, EFI_HII_HANDLE handle, EFI_STRING_ID id, const char* language, const char16_t* text,
                     const void*)
{
    if (!handle || !language || id == 0 || !text)
        return EFI_INVALID_PARAMETER;
    auto* list = FindPackageList(handle);
    auto* package = list ? FindLanguage(*list, language) : nullptr;
    // Only ids up to the last one can be set; new ones come from NewString. Within that range a
    // language may gain a text it did not have.
    if (!package || id > list->lastStringId)
        return EFI_NOT_FOUND;
    package->texts[id] = text;
    return EFI_SUCCESS;
}

EFI_STATUS GetLanguages(Self, EFI_HII_HANDLE handle, char* languages, size_t* size)
{
    const auto* list = FindPackageList(handle);
    if (!list || list->strings.empty())
        return EFI_NOT_FOUND;
    std::string codes;
    for (const auto& package : list->strings)
        codes += package.language + ';';
    // Turns the last separator into the terminating null: "en-US;fr-FR;" becomes two codes in 12
    // bytes. There is at least one language here, so the text is not empty.
    codes.back() = 0;
    return CopyToCaller(BytesOfRange(codes), languages, size);
}

EFI_HII_STRING_PROTOCOL Strings{NewString, GetString, SetString, GetLanguages};

} // namespace

void InstallHiiStrings(EFI_HANDLE handle)
{
    InstallProtocol(handle, EFI_HII_STRING_PROTOCOL::Guid, &Strings);
}

// Reads the two kinds of block that our packers write.
void AddStringPackage(PackageList& list, const std::vector<uint8_t>& package)
{
    constexpr size_t blocksOffsetField = 8;
    constexpr size_t languageField = 46;
    constexpr uint8_t textBlock = 0x14;
    constexpr uint8_t skipBlock = 0x21;

    // The language is a null-terminated text inside the package. A package too short to reach it
    // makes at() throw.
    auto& strings = list.strings.emplace_back(StringPackage{reinterpret_cast<const char*>(&package.at(languageField))});
    ByteReader reader{package};
    // The inner call reads the offset of the first block from the header, and the outer one goes
    // there.
    reader.Seek(reader.Seek(blocksOffsetField).Read<uint32_t>());
    EFI_STRING_ID id = 0;
    // A block of any other kind ends the package.
    for (uint8_t block; (block = reader.Read<uint8_t>()) == textBlock || block == skipBlock;) {
        if (block == skipBlock) {
            // Skipped ids get no text. After id 2, a skip of 3 makes the next text id 6.
            id += reader.Read<uint16_t>();
            continue;
        }
        // Creates the entry even if the text is empty, so the id still counts as present. The
        // first id is 1, as 0 is not valid.
        auto& text = strings.texts[++id];
        while (const auto character = reader.Read<char16_t>())
            text += character;
    }
    // A package with fewer ids than an earlier one must not lower the number, or NewString would
    // hand out ids that are in use.
    list.lastStringId = std::max(list.lastStringId, id);
}

} // namespace sim
