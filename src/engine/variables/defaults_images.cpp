// The platform's defaults images: whole variable stores kept in "StdDefaults" and "MfgDefaults", laid over the
// default tables variable by variable.
#include "common/text.h"
#include "common/variables.h"
#include "engine/variables/defaults.h"
#include "engine/variables/nvar_store.h"

namespace {

// The two password fields at the start of the engine's password variable.
constexpr size_t PasswordFieldsSize = 80;

} // namespace

void ReadImageDefault(uint32_t id, const NVAR_STORE& image, VARIABLE_CACHE_ENTRY& entry)
{
    const auto* variable = FindVariableRecord(id);
    if (!variable)
        return;
    const WideString name = WideString::Copy(ViewOf(variable->name, std::size(variable->name)));
    size_t size = 0;
    if (!name || GetNvarVariable(name.CStr(), &variable->guid, nullptr, &size, nullptr, image) != EFI_BUFFER_TOO_SMALL)
        return;
    Bytes value;
    if (!value.Resize(size) ||
        EFI_ERROR(GetNvarVariable(name.CStr(), &variable->guid, nullptr, &size, value.data(), image)))
        return;
    // Loading defaults never changes the passwords.
    if (id == PasswordVariable && value.size() > PasswordFieldsSize && entry.Size() > PasswordFieldsSize)
        std::memcpy(value.data(), entry.value.data(), PasswordFieldsSize);
    if (entry.Size() < value.size())
        entry.value = std::move(value);
    else
        CopyBytes(entry.value, value);
}

// Lays the image kept in the variable over every entry of the table; nothing when the variable is missing or empty.
void ReadDefaultsImage(const char16_t* name, VARIABLE_CACHE& table)
{
    const Bytes image = ReadVariableToPool(name, DefaultsImageGuid);
    if (image.empty())
        return;
    NVAR_STORE store;
    OpenNvarStore(store, image);
    for (uint32_t id = 0; id < table.Count(); ++id)
        ReadImageDefault(id, store, table.entries[id]);
}
