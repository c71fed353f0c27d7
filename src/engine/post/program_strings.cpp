#include "engine/post/program_strings.h"

#include "common/services.h"
#include "common/variables.h"
#include "engine/startup.h"
#include "uefi/hii_string.h"

namespace {

WideString GetStringIn(const EFI_HII_STRING_PROTOCOL& strings, const char* language, EFI_STRING_ID id)
{
    size_t size = 0;
    char16_t empty = 0;
    if (strings.GetString(&strings, language, ProgramHiiHandle, id, &empty, &size, nullptr) != EFI_BUFFER_TOO_SMALL)
        return size == 0 ? WideString{} : WideString::Copy(u"");
    WideString text = WideString::WithRoomFor(size / sizeof(char16_t));
    if (!text || EFI_ERROR(strings.GetString(&strings, language, ProgramHiiHandle, id, text.Data(), &size, nullptr)))
        return {};
    return text;
}

} // namespace

WideString GetProgramString(EFI_STRING_ID id, const char* language)
{
    const auto* strings = LocateProtocol<EFI_HII_STRING_PROTOCOL>();
    if (!strings || !ProgramHiiHandle)
        return {};
    if (language)
        return GetStringIn(*strings, language, id);
    const Bytes platform = ReadVariableToPool(u"PlatformLang", EFI_GLOBAL_VARIABLE);
    if (!platform.empty()) {
        if (WideString text = GetStringIn(*strings, reinterpret_cast<const char*>(platform.data()), id))
            return text;
    }
    return GetStringIn(*strings, "en-US", id);
}

AsciiString GetProgramLanguages()
{
    const auto* strings = LocateProtocol<EFI_HII_STRING_PROTOCOL>();
    size_t size = 0;
    char empty = 0;
    if (!strings || !ProgramHiiHandle ||
        strings->GetLanguages(strings, ProgramHiiHandle, &empty, &size) != EFI_BUFFER_TOO_SMALL)
        return {};
    AsciiString languages = AsciiString::WithRoomFor(size);
    if (!languages || EFI_ERROR(strings->GetLanguages(strings, ProgramHiiHandle, languages.Data(), &size)))
        return {};
    return languages;
}

EFI_STATUS SetProgramString(EFI_STRING_ID id, const char* language, WideView text)
{
    const auto* strings = LocateProtocol<EFI_HII_STRING_PROTOCOL>();
    if (!strings || !ProgramHiiHandle)
        return EFI_NOT_FOUND;
    const WideString copy = WideString::Copy(text);
    if (!copy)
        return EFI_OUT_OF_RESOURCES;
    return strings->SetString(strings, ProgramHiiHandle, id, language, copy.CStr(), nullptr);
}
