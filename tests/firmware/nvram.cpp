#include "tests/firmware/nvram.h"

#include "common/services.h"
#include "tests/firmware/firmware.h"
#include "tests/firmware/memory.h"

namespace sim {
namespace {

constexpr size_t LargestVariable = 0x8400;

struct Store {
    std::vector<Variable> variables;
    std::vector<std::u16string> writes;
    std::vector<Variable> refused;
    size_t passingWrites = 0;
    size_t failingWrites = 0;
    EFI_STATUS failure = EFI_SUCCESS;
};

Store& State()
{
    return Lasting<Store>();
}

EFI_STATUS GetVariable(const char16_t* name, const EFI_GUID* vendor, uint32_t* attributes, size_t* size, void* data)
{
    const auto* variable = FindVariable(name, *vendor);
    if (!variable)
        return EFI_NOT_FOUND;
    if (attributes)
        *attributes = variable->attributes;
    return CopyToCaller(variable->data, data, size);
}

EFI_STATUS GetNextVariableName(size_t* size, char16_t* name, EFI_GUID* vendor)
{
    const auto* current = FindVariable(name, *vendor);
    if (!current && name[0] != 0)
        return EFI_INVALID_PARAMETER;
    const size_t index = current ? current - Variables().data() + 1 : 0;
    if (index == Variables().size())
        return EFI_NOT_FOUND;
    const auto& next = Variables()[index];
    const EFI_STATUS status = CopyToCaller(BytesOfRange(next.name + u'\0'), name, size);
    if (!EFI_ERROR(status))
        *vendor = next.vendor;
    return status;
}

bool WriteIsToFail()
{
    auto& store = State();
    if (store.failingWrites == 0)
        return false;
    const bool fails = store.passingWrites == 0;
    --(fails ? store.failingWrites : store.passingWrites);
    return fails;
}

EFI_STATUS SetVariable(const char16_t* name, const EFI_GUID* vendor, uint32_t attributes, size_t size, const void* data)
{
    State().writes.emplace_back(name);
    if (WriteIsToFail()) {
        const auto* bytes = static_cast<const uint8_t*>(data);
        State().refused.push_back({name, *vendor, attributes, {bytes, bytes + (data ? size : 0)}});
        return State().failure;
    }

    const bool appends = attributes & EFI_VARIABLE_APPEND_WRITE;
    attributes &= ~EFI_VARIABLE_APPEND_WRITE;
    auto* variable = FindVariable(name, *vendor);
    if (variable && variable->locked)
        return EFI_WRITE_PROTECTED;
    if (name[0] == 0 || (size != 0 && !data) || size > LargestVariable ||
        (attributes != 0 &&
         (!(attributes & EFI_VARIABLE_BOOTSERVICE_ACCESS) || (variable && variable->attributes != attributes))))
        return EFI_INVALID_PARAMETER;

    if (attributes == 0 || (size == 0 && !appends)) {
        if (!variable)
            return EFI_NOT_FOUND;
        Variables().erase(Variables().begin() + (variable - Variables().data()));
        return EFI_SUCCESS;
    }
    if (!variable)
        variable = &Variables().emplace_back(Variable{name, *vendor, attributes});
    if (!appends)
        variable->data.clear();
    variable->data.insert(variable->data.end(), static_cast<const uint8_t*>(data),
                          static_cast<const uint8_t*>(data) + size);
    return EFI_SUCCESS;
}

} // namespace

void InstallVariableServices()
{
    RuntimeServices->GetVariable = GetVariable;
    RuntimeServices->GetNextVariableName = GetNextVariableName;
    RuntimeServices->SetVariable = SetVariable;
}

std::vector<Variable>& Variables()
{
    return State().variables;
}

Variable* FindVariable(std::u16string_view name, const EFI_GUID& vendor)
{
    const auto found =
        std::ranges::find_if(Variables(), [&](const auto& each) { return each.name == name && each.vendor == vendor; });
    return found == Variables().end() ? nullptr : &*found;
}

void FailVariableWrites(size_t skip, size_t count, EFI_STATUS status)
{
    State().passingWrites = skip;
    State().failingWrites = count;
    State().failure = status;
}

std::vector<std::u16string>& VariableWrites()
{
    return State().writes;
}

std::vector<Variable>& RefusedWrites()
{
    return State().refused;
}

} // namespace sim
