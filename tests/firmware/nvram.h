// The variable store, with the attribute rules and the size limit of the stock firmware.
#pragma once

#include "uefi/base.h"

#include <string>
#include <vector>

namespace sim {

struct Variable {
    std::u16string name;
    EFI_GUID vendor;
    uint32_t attributes;
    std::vector<uint8_t> data;
    bool locked = false; // refuses every write

    bool operator==(const Variable&) const = default;
};

void InstallVariableServices();

// The store itself: a test may seed, change and compare it without counting as a write.
std::vector<Variable>& Variables();
Variable* FindVariable(std::u16string_view name, const EFI_GUID& vendor);

// Lets `skip` calls of SetVariable pass and fails the `count` after them.
void FailVariableWrites(size_t skip, size_t count = 1, EFI_STATUS status = EFI_DEVICE_ERROR);

// The names given to SetVariable, in order, whether or not the write succeeded.
std::vector<std::u16string>& VariableWrites();

// The writes that FailVariableWrites made fail, each as it was asked for.
std::vector<Variable>& RefusedWrites();

} // namespace sim
