// The variables of the boot manager go through the variable cache when the static setup data lists them. Setup data
// that leaves out the timeout or the orders still boots: the boot manager then keeps those here, read from and
// written to their standard variables.
#include "engine/boot/setup_variables.h"

#include "common/services.h"
#include "common/variables.h"
#include "engine/setup_data.h"
#include "engine/variables/variable_cache.h"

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

bool InCache(uint16_t id)
{
    return VariableCache && FindVariableRecord(id) != nullptr;
}

std::optional<Storage> StorageOf(uint16_t id)
{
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
    if (InCache(id)) {
        ReloadCachedVariable(id);
        return;
    }
    Entry* entry = EntryOf(id);
    const auto storage = StorageOf(id);
    if (!entry || !storage)
        return;
    entry->cached = !EFI_ERROR(ReadVariableGrowBuffer(storage->name, storage->vendor, entry->value));
}

bool ReadSetupVariable(uint16_t id, Bytes& value)
{
    if (InCache(id)) {
        value = CopyCachedVariable(id);
        return !value.empty();
    }
    Entry* entry = EntryOf(id);
    if (!entry)
        return false;
    if (!entry->cached)
        ReloadSetupVariable(id);
    return entry->cached && value.Assign(entry->value);
}

bool SetupVariableHolds(uint16_t id, size_t size)
{
    const auto storedAtLeast = [size](const char16_t* name, const EFI_GUID& vendor) {
        size_t stored = 0;
        return RuntimeServices->GetVariable(name, &vendor, nullptr, &stored, nullptr) == EFI_BUFFER_TOO_SMALL &&
               stored >= size;
    };
    if (InCache(id)) {
        if (VariableCache->Entry(id)->value.size() >= size)
            return true;
        // The cache may have had no room for it when it was loaded.
        const SETUP_VARIABLE_RECORD* record = FindVariableRecord(id);
        char16_t name[sizeof(SETUP_VARIABLE_RECORD::name) / sizeof(char16_t) + 1] = {};
        CopyBytes(WritableBytesOf(name), BytesOf(record->name));
        return storedAtLeast(name, record->guid);
    }
    const auto storage = StorageOf(id);
    return storage && storedAtLeast(storage->name, storage->vendor);
}

EFI_STATUS SetSetupVariable(uint16_t id, ByteSpan value)
{
    if (InCache(id)) {
        VARIABLE_CACHE_ENTRY* cached = VariableCache->Entry(id);
        return cached->value.Assign(value) ? EFI_SUCCESS : EFI_OUT_OF_RESOURCES;
    }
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
    if (InCache(id))
        return WriteVariableById(id, value);
    const auto storage = StorageOf(id);
    if (!storage)
        return EFI_NOT_FOUND;
    if (const EFI_STATUS status = WriteVariable(storage->name, storage->vendor, storage->attributes, value);
        EFI_ERROR(status))
        return status;
    return SetSetupVariable(id, value);
}
