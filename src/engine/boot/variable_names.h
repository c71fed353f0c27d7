// Walking the names of all variables, and the names of numbered load options.
#pragma once

#include "common/text.h"
#include "uefi/base.h"

#include <optional>

// The firmware's next name after `name`, which grows as it must; false at the end or on any other error.
bool NextVariableName(Vector<char16_t>& name, EFI_GUID& vendor);

// Calls `visit` for each name with its vendor, until the firmware answers anything but more names.
template <typename Visit>
void WalkVariableNames(Visit visit)
{
    Vector<char16_t> name;
    EFI_GUID vendor{};
    while (NextVariableName(name, vendor))
        visit(static_cast<const char16_t*>(name.data()), static_cast<const EFI_GUID&>(vendor));
}

// The number of "Boot0001" for the prefix "Boot", in any case; nothing for another name.
std::optional<uint16_t> NumberedOptionName(WideView name, WideView prefix);

// "Boot%04X".
WideString OptionVariableName(WideView prefix, uint16_t number);
