// The user's own defaults: the working values of every variable kept as one record each in variable 3.
#include "common/byte_reader.h"
#include "common/text.h"
#include "engine/hooks.h"
#include "engine/setup_data.h"
#include "engine/variables/defaults.h"

namespace {

// Counts and lists that are rebuilt from the option lists, and the user defaults themselves.
bool IsKeptInUserDefaults(uint32_t id)
{
    switch (id) {
    case UserDefaultsVariable:
    case FormSetCallbackVariable:
    case BootOrderVariable:
    case LegacyDevOrderVariable:
    case BootOptionCountVariable:
    case BootEntryCountVariable:
        return false;
    default:
        return true;
    }
}

WideView NameOf(const char16_t (&name)[40])
{
    return ViewOf(name, std::size(name));
}

bool Names(const SETUP_VARIABLE_RECORD& variable, const USER_DEFAULT_RECORD& record)
{
    return variable.guid == record.vendor && NameOf(variable.name) == NameOf(record.name);
}

// The working value that the record applies to: its own id when that still names the same variable with a value of
// the same size, else the first variable of that vendor, name and size.
VARIABLE_CACHE_ENTRY* TargetOf(const USER_DEFAULT_RECORD& record)
{
    auto* own = VariableCache->Entry(record.variableId);
    if (own && record.variableId < VariableCount() && own->Size() == record.size &&
        Names(*FindVariableRecord(record.variableId), record))
        return own;
    for (uint32_t id = 0; id < VariableCount(); ++id) {
        const auto& variable = *FindVariableRecord(id);
        if (variable.size == record.size && Names(variable, record))
            return VariableCache->Entry(id)->Size() >= record.size ? VariableCache->Entry(id) : nullptr;
    }
    return nullptr;
}

} // namespace

EFI_STATUS SaveUserDefaults()
{
    if (!VariableCache)
        return EFI_NOT_READY;
    Bytes blob;
    uint32_t count = 0;
    if (!blob.Resize(sizeof(USER_DEFAULTS_BLOB)))
        return EFI_OUT_OF_RESOURCES;
    for (uint32_t id = 0; id < VariableCount(); ++id) {
        const auto& value = VariableCache->entries[id].value;
        // The record keeps a 16-bit size; a larger value could not be read back whole.
        if (!IsKeptInUserDefaults(id) || value.size() > UINT16_MAX)
            continue;
        const auto& variable = *FindVariableRecord(id);
        USER_DEFAULT_RECORD record{id, static_cast<uint16_t>(value.size()), variable.guid, {}};
        char16_t name[std::size(USER_DEFAULT_RECORD{}.name)]{};
        CopyText(name, NameOf(variable.name));
        std::memcpy(record.name, name, sizeof(name));
        if (!blob.AppendRange(BytesOf(record)) || !blob.AppendRange(value))
            return EFI_OUT_OF_RESOURCES;
        ++count;
    }
    std::memcpy(blob.data(), &count, sizeof(count));
    return WriteVariableById(UserDefaultsVariable, blob);
}

void RestoreUserDefaults()
{
    const auto* blob = VariableCache ? VariableCache->Entry(UserDefaultsVariable) : nullptr;
    if (!blob || !blob->IsLoaded())
        return;
    ByteReader reader{blob->value};
    // The blob was written by an earlier firmware, or by anyone who can set the variable: its count and sizes are
    // believed only as far as the blob reaches.
    for (uint32_t count = reader.Read<uint32_t>(); count > 0 && reader.Ok(); --count) {
        const auto record = reader.Read<USER_DEFAULT_RECORD>();
        const ByteSpan data = reader.ReadBytes(record.size);
        if (!reader.Ok())
            break;
        if (auto* target = TargetOf(record))
            CopyBytes(target->value, data);
    }
    RunHook(HOOK_USER_DEFAULTS_RESTORED);
    ResetRequired = true;
}
