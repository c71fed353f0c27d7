#include "engine/boot/variable_names.h"

#include "common/format.h"
#include "common/services.h"

bool NextVariableName(Vector<char16_t>& name, EFI_GUID& vendor)
{
    if (name.empty() && !name.Resize(40))
        return false;
    for (;;) {
        size_t size = name.size() * sizeof(char16_t);
        const EFI_STATUS status = RuntimeServices->GetNextVariableName(&size, name.data(), &vendor);
        if (status != EFI_BUFFER_TOO_SMALL) {
            name.back() = 0;
            return !EFI_ERROR(status);
        }
        // The name must survive the move, since the firmware goes on from it.
        if (!name.Resize(size / sizeof(char16_t) + 1))
            return false;
    }
}

std::optional<uint16_t> NumberedOptionName(WideView name, WideView prefix)
{
    if (name.size() != prefix.size() + 4 || !EqualIgnoringCase(name.substr(0, prefix.size()), prefix))
        return std::nullopt;
    uint16_t number = 0;
    for (const char16_t digit : name.substr(prefix.size())) {
        const int value = HexDigitValue(digit);
        if (value < 0)
            return std::nullopt;
        number = static_cast<uint16_t>(number << 4 | value);
    }
    return number;
}

WideString OptionVariableName(WideView prefix, uint16_t number)
{
    return FormatText(u"%s%04X", prefix, number);
}
