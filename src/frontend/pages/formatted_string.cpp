#include "frontend/pages/formatted_string.h"

#include "common/pool.h"
#include "common/services.h"
#include "uefi/hii_string.h"

#include <string_view>

namespace {

const EFI_HII_STRING_PROTOCOL* Strings;

} // namespace

EFI_STATUS SetHiiStringFormattedV(EFI_HII_HANDLE package, EFI_STRING_ID id, WideView format, FormatArguments arguments)
{
    Owned<char16_t> text{static_cast<char16_t*>(AllocZeroedPool((FormattedStringLength + 1) * sizeof(char16_t)))};
    if (!text)
        return EFI_OUT_OF_RESOURCES;
    FormatWideStringV({text.get(), FormattedStringLength + 1}, format, arguments);
    if (!Strings && !(Strings = LocateProtocol<EFI_HII_STRING_PROTOCOL>()))
        return EFI_NOT_FOUND;

    size_t size = 0;
    char none = 0;
    const EFI_STATUS asked = Strings->GetLanguages(Strings, package, &none, &size);
    if (asked != EFI_BUFFER_TOO_SMALL)
        return asked;
    Owned<char> languages{static_cast<char*>(AllocZeroedPool(size + 1))};
    if (!languages)
        return EFI_OUT_OF_RESOURCES;
    if (const EFI_STATUS status = Strings->GetLanguages(Strings, package, languages.get(), &size); EFI_ERROR(status))
        return status;

    // "en-US;fr-FR;...": each code is ended in place for the call.
    char* code = languages.get();
    for (char* end = code;; ++end) {
        if (*end != ';' && *end != '\0')
            continue;
        const bool last = *end == '\0';
        *end = '\0';
        if (*code != '\0') {
            const EFI_STATUS status = Strings->SetString(Strings, package, id, code, text.get(), nullptr);
            if (EFI_ERROR(status))
                return status;
        }
        if (last)
            return EFI_SUCCESS;
        code = end + 1;
    }
}
