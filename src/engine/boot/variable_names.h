// Walking the names of all variables, and the names of numbered load options.
#pragma once

#include "common/text.h"
#include "uefi/base.h"

#include <functional>
#include <optional>

// Calls `visit` for each name with its vendor, until the firmware answers anything but more names.
void WalkVariableNames(const std::function<void(const char16_t* name, const EFI_GUID& vendor)>& visit);

// The number of "Boot0001" for the prefix "Boot", in any case; nothing for another name.
std::optional<uint16_t> NumberedOptionName(WideView name, WideView prefix);

// "Boot%04X".
WideString OptionVariableName(WideView prefix, uint16_t number);
