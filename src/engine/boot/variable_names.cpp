#include "engine/boot/variable_names.h"

#include "common/format.h"
#include "common/services.h"

void WalkVariableNames(const std::function<void(const char16_t* name, const EFI_GUID& vendor)>& visit)
{
    size_t capacity = 40;
    Vector<char16_t> name;
    if (!name.Resize(capacity))
        return;
    EFI_GUID vendor{};
    for (;;) {
        size_t size = capacity * sizeof(char16_t);
        EFI_STATUS status = RuntimeServices->GetNextVariableName(&size, name.data(), &vendor);
        if (status == EFI_BUFFER_TOO_SMALL) {
            // The name must survive the move, since the firmware goes on from it.
            capacity = size / sizeof(char16_t) + 1;
            if (!name.Resize(capacity))
                return;
            continue;
        }
        if (EFI_ERROR(status))
            return;
        name[capacity - 1] = 0;
        visit(name.data(), vendor);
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
