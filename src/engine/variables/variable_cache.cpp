#include "engine/variables/variable_cache.h"

#include "common/debug.h"
#include "common/variables.h"
#include "engine/forms/setup_model.h"
#include "engine/hooks.h"
#include "engine/setup_data.h"
#include "engine/text/languages.h"
#include "engine/variables/cache_neighbours.h"

Owned<VARIABLE_CACHE> VariableCache;
Owned<VARIABLE_CACHE> ManufacturingDefaults;
Owned<VARIABLE_CACHE> StandardDefaults;
bool ResetRequired;
bool ValuesEdited;
bool ValuesSaved;

namespace {

// The values last read from storage, and the number of variables they were read for.
Owned<VARIABLE_CACHE> PreviousValues;
size_t PreviousValuesCount;

bool RunsValueChangedHook(uint32_t id)
{
    const auto within = [id](uint32_t first, uint32_t last) { return id >= first && id <= last; };
    return !(id == FormSetCallbackVariable || within(9, 15) || within(17, 20) || id == 22 || within(24, 30));
}

bool IsOrderVariable(uint32_t id)
{
    return id == BootOrderVariable || id == LegacyDevOrderVariable || id == DriverOrderVariable;
}

// Each 16-bit entry of the order whose option is listed and inactive becomes the marker.
void MarkInactiveOptions(uint32_t id, Bytes& order)
{
    const auto marker = DisabledOrderMarker(id);
    if (!marker)
        return;
    for (size_t at = 0; at + sizeof(uint16_t) <= order.size(); at += sizeof(uint16_t)) {
        uint16_t number;
        std::memcpy(&number, &order[at], sizeof(number));
        if (IsInactiveListedOption(id, number))
            std::memcpy(&order[at], &*marker, sizeof(number));
    }
}

// Groups of a 32-bit device type, a 16-bit length of 2 + 2 x entries, then the 16-bit BBS indexes; an index with
// any high bit set stands for a disabled device.
void MarkDisabledLegacyDevices(Bytes& order)
{
    const auto marker = DisabledOrderMarker(LegacyDevOrderVariable);
    if (!marker)
        return;
    constexpr size_t lengthOffset = 4;
    size_t group = 0;
    while (group + lengthOffset + sizeof(uint16_t) <= order.size()) {
        uint16_t length;
        std::memcpy(&length, &order[group + lengthOffset], sizeof(length));
        if (length == 0 || length >= order.size())
            break;
        const size_t end = std::min(order.size(), group + lengthOffset + length);
        for (size_t at = group + lengthOffset + sizeof(uint16_t); at + sizeof(uint16_t) <= end; at += 2) {
            if (order[at + 1] != 0)
                std::memcpy(&order[at], &*marker, sizeof(uint16_t));
        }
        group += lengthOffset + length;
    }
}

EFI_STATUS CopyEntries(const VARIABLE_CACHE& source, VARIABLE_CACHE& copy)
{
    for (size_t id = 0; id < copy.Count() && id < source.Count(); ++id) {
        if (!copy.entries[id].value.Assign(source.entries[id].value))
            return EFI_OUT_OF_RESOURCES;
    }
    return EFI_SUCCESS;
}

// The 16-bit language index of the code held by `entry`, when the language table lists it.
std::optional<uint16_t> LanguageIndexOf(const VARIABLE_CACHE_ENTRY& entry)
{
    const auto code = ViewOf(reinterpret_cast<const char*>(entry.value.data()), entry.value.size());
    for (size_t index = 0; index < LanguageTable.size(); ++index) {
        if (LanguageTable[index].code == code)
            return static_cast<uint16_t>(index);
    }
    return std::nullopt;
}

// A value as the cache keeps it, made from what a control wrote.
// It may be a password's bytes, so what is left of it is wiped before the pool gets it back.
struct PreparedValue {
    PreparedValue() = default;
    PreparedValue(const PreparedValue&) = delete;
    PreparedValue& operator=(const PreparedValue&) = delete;
    ~PreparedValue() { WipeMemory(bytes.data(), bytes.size()); }

    uint32_t offset = 0;
    Bytes bytes;
    bool wholeVariable = false; // the value replaces the entry, whatever it held
};

EFI_STATUS PrepareControlValue(uint32_t id, uint32_t offset, uint32_t width, const void* data, PreparedValue& prepared)
{
    prepared.offset = offset;
    prepared.wholeVariable = false;
    uint16_t value = 0;
    std::memcpy(&value, data, std::min<size_t>(width, sizeof(value)));
    if (id == LanguageVariable) {
        // An index that names no language would go raw into "PlatformLang".
        if (value >= LanguageTable.size())
            return EFI_INVALID_PARAMETER;
        const std::string_view code = LanguageTable[value].code;
        prepared.offset = 0;
        prepared.wholeVariable = true;
        return prepared.bytes.AppendRange(BytesOfRange(code)) && prepared.bytes.Append(0) ? EFI_SUCCESS
                                                                                          : EFI_OUT_OF_RESOURCES;
    }
    if (IsOrderVariable(id)) {
        const EFI_STATUS status = EditCachedOrder(id, value, offset, prepared.bytes);
        if (status == EFI_SUCCESS) {
            prepared.offset = 0;
            prepared.wholeVariable = true;
            return EFI_SUCCESS;
        }
        // Without option lists there is nothing to keep the order consistent with, and the value is stored as given.
        if (status != EFI_UNSUPPORTED)
            return EFI_INVALID_PARAMETER;
    }
    return prepared.bytes.AppendRange({static_cast<const uint8_t*>(data), width}) ? EFI_SUCCESS : EFI_OUT_OF_RESOURCES;
}

EFI_STATUS StorePreparedValue(uint32_t id, PreparedValue& prepared)
{
    if (!prepared.wholeVariable) {
        return AccessCachedBytes(CacheAccess::Write, VariableCache.get(), id, prepared.offset,
                                 static_cast<uint32_t>(prepared.bytes.size()), prepared.bytes.data());
    }
    auto* entry = VariableCache ? VariableCache->Entry(id) : nullptr;
    if (!entry)
        return EFI_INVALID_PARAMETER;
    entry->value = std::move(prepared.bytes);
    return EFI_SUCCESS;
}

EFI_STATUS StoreConverted(uint32_t id, uint32_t offset, uint32_t width, const void* data, Bytes* stored)
{
    if (!data || width == 0)
        return EFI_INVALID_PARAMETER;
    PreparedValue prepared;
    EFI_STATUS status = PrepareControlValue(id, offset, width, data, prepared);
    if (EFI_ERROR(status))
        return status;
    if (stored && !stored->Assign(prepared.bytes))
        return EFI_OUT_OF_RESOURCES;
    return StorePreparedValue(id, prepared);
}

} // namespace

Owned<VARIABLE_CACHE> VARIABLE_CACHE::Make(size_t count)
{
    auto table = MakeOwned<VARIABLE_CACHE>();
    return table && table->entries.Resize(count) ? std::move(table) : nullptr;
}

size_t VariableCount()
{
    return SetupData.variables.size();
}

SETUP_VARIABLE_RECORD* FindVariableRecord(uint32_t id)
{
    return id < SetupData.variables.size() ? SetupData.variables[id] : nullptr;
}

EFI_STATUS CopyOriginalVariables(Owned<VARIABLE_CACHE>& copy)
{
    const size_t count = VariableCount();
    // Once the graphical setup runs, storage changes only through the cache, so the values read stay valid.
    if (!PreviousValues || PreviousValuesCount != count || !PastSetupEntry()) {
        PreviousValues.reset();
        auto table = VARIABLE_CACHE::Make(count);
        if (!table)
            return EFI_OUT_OF_RESOURCES;
        for (uint32_t id = 0; id < count; ++id)
            table->entries[id].value = ReadVariableById(id);
        PreviousValues = std::move(table);
        PreviousValuesCount = count;
    }

    // The dynamic page count is worked out by the model, so its previous value follows the working one.
    if (auto* pageCount = PreviousValues->Entry(DynamicPageCountVariable);
        pageCount && (VariableCache || StandardDefaults)) {
        uint16_t current = 0;
        if (!EFI_ERROR(GetControlValue(DynamicPageCountVariable, 0, sizeof(current), &current)))
            CopyBytes(pageCount->value, BytesOf(current));
    }

    copy = VARIABLE_CACHE::Make(count);
    if (!copy)
        return EFI_OUT_OF_RESOURCES;
    const EFI_STATUS status = CopyEntries(*PreviousValues, *copy);
    if (EFI_ERROR(status))
        copy.reset();
    return status;
}

void FreeOriginalVariables()
{
    PreviousValues.reset();
    PreviousValuesCount = 0;
}

EFI_STATUS LoadVariableCache(const VARIABLE_CACHE* fallback)
{
    if (VariableCache) {
        FreeOriginalVariables();
        VariableCache.reset();
    }
    // The setup data always lists variables; a cache of none would let every value vanish unseen.
    if (VariableCount() == 0)
        return EFI_VOLUME_CORRUPTED;

    Owned<VARIABLE_CACHE> working;
    EFI_STATUS status = CopyOriginalVariables(working);
    if (EFI_ERROR(status))
        return status;
    status = EFI_SUCCESS;
    for (uint32_t id = 0; fallback && id < working->Count(); ++id) {
        auto& entry = working->entries[id];
        const auto* substitute = fallback->Entry(id);
        if (!entry.IsLoaded() && substitute && substitute->IsLoaded() && !entry.value.Assign(substitute->value))
            status = EFI_OUT_OF_RESOURCES;
    }
    if (auto* order = working->Entry(BootOrderVariable))
        MarkInactiveOptions(BootOrderVariable, order->value);
    if (auto* order = working->Entry(DriverOrderVariable))
        MarkInactiveOptions(DriverOrderVariable, order->value);
    if (auto* order = working->Entry(LegacyDevOrderVariable))
        MarkDisabledLegacyDevices(order->value);
    VariableCache = std::move(working);
    return status;
}

void FreeVariableCache()
{
    FreeOriginalVariables();
    VariableCache.reset();
}

bool IsDirectNvramVariable(uint32_t id, const SETUP_VARIABLE_RECORD& record)
{
    if (record.flags & VariableDirect)
        return true;
    // The fixed ids name variables of the static setup data. A variable that a form set brought at run time may get
    // one of those ids as well; it belongs to its driver and goes through the driver's configuration access.
    const size_t statics = Model.statics.saved ? Model.statics.variables.size() : SetupData.variables.size();
    if (id >= statics)
        return false;
    const auto within = [id](uint32_t first, uint32_t last) { return id >= first && id <= last; };
    return within(1, 15) || within(22, 25) || within(47, 54);
}

Bytes ReadVariableById(uint32_t id)
{
    auto* record = FindVariableRecord(id);
    if (!record)
        return {};
    if (record->flags & VariableCacheOnly)
        return CopyCachedVariable(id);
    if (IsDirectNvramVariable(id, *record)) {
        if (record->attributes == 0)
            record->attributes = StoredRuntimeVariable;
        const WideString name = WideString::Copy(ViewOf(record->name, std::size(record->name)));
        return name ? ReadVariableToPool(name.CStr(), record->guid) : Bytes{};
    }
    Bytes value;
    if (EFI_ERROR(ReadFormSetVariable(*record, 0, record->size, value)))
        value.Reset();
    return value;
}

EFI_STATUS WriteVariableById(uint32_t id, ByteSpan data)
{
    auto* record = FindVariableRecord(id);
    if (!data.data() || !record)
        return EFI_INVALID_PARAMETER;
    // A variable held in the cache only has no storage to write to.
    if (record->flags & VariableCacheOnly) {
        auto* entry = VariableCache ? VariableCache->Entry(id) : nullptr;
        if (!entry)
            return EFI_NOT_READY;
        return entry->value.Assign(data) ? EFI_SUCCESS : EFI_OUT_OF_RESOURCES;
    }
    if (!(record->flags & VariableReadOnly)) {
        EFI_STATUS status;
        if (IsDirectNvramVariable(id, *record)) {
            const WideString name = WideString::Copy(ViewOf(record->name, std::size(record->name)));
            const uint32_t attributes = record->attributes ? record->attributes : StoredRuntimeVariable;
            status = name ? WriteVariable(name.CStr(), record->guid, attributes, data) : EFI_OUT_OF_RESOURCES;
        } else {
            status = WriteFormSetVariable(*record, data);
        }
        if (EFI_ERROR(status)) {
            PrintDebugMessage("Setup: variable %u not written: %r\n", id, status);
            return status;
        }
    }
    return ReloadCachedVariable(id);
}

EFI_STATUS ReloadCachedVariable(uint32_t id)
{
    if (!VariableCache) {
        const EFI_STATUS status = LoadVariableCache();
        if (EFI_ERROR(status))
            return status;
    }
    auto* entry = VariableCache->Entry(id);
    return entry ? ReloadCacheEntry(*entry, id) : EFI_INVALID_PARAMETER;
}

EFI_STATUS ReloadCacheEntry(VARIABLE_CACHE_ENTRY& entry, uint32_t id)
{
    if (!FindVariableRecord(id))
        return EFI_INVALID_PARAMETER;
    entry.value = ReadVariableById(id);
    return EFI_SUCCESS;
}

EFI_STATUS AccessCachedBytes(CacheAccess mode, VARIABLE_CACHE* table, uint32_t id, uint32_t offset, uint32_t width,
                             void* buffer)
{
    auto* entry = table && id < VariableCount() ? table->Entry(id) : nullptr;
    if (!entry || !buffer || width == 0)
        return EFI_INVALID_PARAMETER;
    const uint64_t end = uint64_t{offset} + width;
    if (!entry->IsLoaded()) {
        Bytes stored = ReadVariableById(id);
        // A missing variable starts as zeros of its full size, so that a write of one field does not cut it.
        if (stored.empty() && mode == CacheAccess::Write &&
            !stored.Resize(std::max<uint64_t>(FindVariableRecord(id)->size, end)))
            return EFI_INVALID_PARAMETER;
        if (stored.empty())
            return EFI_INVALID_PARAMETER;
        entry->value = std::move(stored);
    }

    Bytes& value = entry->value;
    if (mode == CacheAccess::Write) {
        if (end > value.size() && !value.Resize(end))
            return EFI_INVALID_PARAMETER;
        std::memcpy(value.data() + offset, buffer, width);
        return EFI_SUCCESS;
    }
    std::memset(buffer, 0, width);
    if (offset < value.size())
        std::memcpy(buffer, value.data() + offset, std::min<uint64_t>(width, value.size() - offset));
    return EFI_SUCCESS;
}

EFI_STATUS GetControlValue(uint32_t id, uint32_t offset, uint32_t width, void* value, bool fromStandardDefaults)
{
    VARIABLE_CACHE* table = fromStandardDefaults || !VariableCache ? StandardDefaults.get() : VariableCache.get();
    const EFI_STATUS status = AccessCachedBytes(CacheAccess::Read, table, id, offset, width, value);
    if (EFI_ERROR(status) || id != LanguageVariable)
        return status;
    if (const auto index = LanguageIndexOf(*table->Entry(id))) {
        std::memset(value, 0, width);
        std::memcpy(value, &*index, std::min<size_t>(width, sizeof(*index)));
    }
    return status;
}

EFI_STATUS SetControlValue(uint32_t id, uint32_t offset, uint32_t width, const void* value)
{
    Bytes language;
    EFI_STATUS status = StoreConverted(id, offset, width, value, id == LanguageVariable ? &language : nullptr);
    if (EFI_ERROR(status))
        return status;
    // The engine's own application object would repaint every text in the new language here, but this system
    // never makes one: the graphical setup redraws its pages itself.
    if (id == LanguageVariable)
        status = WriteVariableById(id, language);
    if (RunsValueChangedHook(id)) {
        RunHook(HOOK_VALUE_CHANGED);
        ValuesEdited = true;
    }
    return status;
}

EFI_STATUS StoreControlValue(uint32_t id, uint32_t offset, uint32_t width, const void* value)
{
    return StoreConverted(id, offset, width, value, nullptr);
}

Bytes CopyCachedVariable(uint32_t id, size_t limit)
{
    const auto* entry = VariableCache ? VariableCache->Entry(id) : nullptr;
    Bytes copy;
    if (entry &&
        !copy.Assign(ByteSpan{entry->value}.first(limit ? std::min(limit, entry->value.size()) : entry->value.size())))
        copy.Reset();
    return copy;
}

Bytes GetVariableCopy(uint32_t id)
{
    Bytes copy = CopyCachedVariable(id);
    return copy.empty() ? ReadVariableById(id) : std::move(copy);
}

EFI_STATUS FindCachedVariable(const char16_t* name, const EFI_GUID& vendor, void** buffer, size_t* size)
{
    if (!name || !buffer || !size)
        return EFI_INVALID_PARAMETER;
    for (uint32_t id = 0; id < VariableCount(); ++id) {
        const auto& record = *SetupData.variables[id];
        if (record.guid != vendor || ViewOf(record.name, std::size(record.name)) != ViewOf(name))
            continue;
        auto* entry = VariableCache ? VariableCache->Entry(id) : nullptr;
        if (!entry || !entry->IsLoaded())
            return EFI_NOT_FOUND;
        *buffer = entry->value.data();
        *size = entry->value.size();
        return EFI_SUCCESS;
    }
    return EFI_NOT_FOUND;
}

SETUP_VARIABLE_RECORD* FindSaveMarkerVariable(uint32_t* id)
{
    for (uint32_t index = 0; index < VariableCount(); ++index) {
        if (SetupData.variables[index]->varStoreId == SaveMarkerVarStoreId) {
            if (id)
                *id = index;
            return SetupData.variables[index];
        }
    }
    return nullptr;
}
