// Until the variable cache stands, the boot manager keeps the variables that it owns here: each id is read from the
// variable its static record names, or for the boot and driver orders and the legacy order from their own variables.
#include "engine/boot/setup_variables.h"

#include "common/variables.h"
#include "engine/setup_data.h"

namespace {

struct Entry {
    bool cached = false;
    Bytes value;
};

Entry Entries[32];

struct Storage {
    const char16_t* name;
    EFI_GUID vendor;
    uint32_t attributes;
};

constexpr EFI_GUID LegacyDevOrderVendor = "A56074DB-65FE-45F7-BD21-2D2BDD8E9652"_guid;

std::optional<Storage> StorageOf(uint16_t id)
{
    if (id < SetupData.variables.size()) {
        const SETUP_VARIABLE_RECORD& record = *SetupData.variables[id];
        if (record.name[0] != 0)
            return Storage{record.name, record.guid, record.attributes ? record.attributes : StoredRuntimeVariable};
    }
    switch (id) {
    case VariableBootTimeout:
        return Storage{u"Timeout", EFI_GLOBAL_VARIABLE, StoredRuntimeVariable};
    case VariableBootOrder:
        return Storage{u"BootOrder", EFI_GLOBAL_VARIABLE, StoredRuntimeVariable};
    case VariableLegacyDevOrder:
        return Storage{u"LegacyDevOrder", LegacyDevOrderVendor, StoredRuntimeVariable};
    case VariableDriverOrder:
        return Storage{u"DriverOrder", EFI_GLOBAL_VARIABLE, StoredRuntimeVariable};
    default:
        return std::nullopt;
    }
}

Entry* EntryOf(uint16_t id)
{
    return id < std::size(Entries) ? &Entries[id] : nullptr;
}

} // namespace

void ReloadSetupVariable(uint16_t id)
{
    Entry* entry = EntryOf(id);
    const auto storage = StorageOf(id);
    if (!entry || !storage)
        return;
    entry->cached = !EFI_ERROR(ReadVariableGrowBuffer(storage->name, storage->vendor, entry->value));
}

bool ReadSetupVariable(uint16_t id, Bytes& value)
{
    Entry* entry = EntryOf(id);
    if (!entry)
        return false;
    if (!entry->cached)
        ReloadSetupVariable(id);
    return entry->cached && value.Assign(entry->value);
}

EFI_STATUS SetSetupVariable(uint16_t id, ByteSpan value)
{
    Entry* entry = EntryOf(id);
    if (!entry)
        return EFI_NOT_FOUND;
    if (!entry->value.Assign(value))
        return EFI_OUT_OF_RESOURCES;
    entry->cached = true;
    return EFI_SUCCESS;
}

EFI_STATUS WriteSetupVariable(uint16_t id, ByteSpan value)
{
    const auto storage = StorageOf(id);
    if (!storage)
        return EFI_NOT_FOUND;
    if (const EFI_STATUS status = WriteVariable(storage->name, storage->vendor, storage->attributes, value);
        EFI_ERROR(status))
        return status;
    return SetSetupVariable(id, value);
}
