#include "engine/forms/variable_commit.h"

#include "common/format.h"
#include "common/services.h"
#include "common/variables.h"
#include "engine/forms/conditions.h"
#include "engine/forms/front_end_calls.h"
#include "engine/forms/package_notify.h"
#include "engine/forms/setup_model.h"
#include "engine/hooks.h"
#include "engine/post/key_actions.h"
#include "engine/setup_hotkeys.h"
#include "engine/variables/defaults.h"
#include "engine/variables/variable_cache.h"

CommitNeighbours OptionLists;

namespace {

constexpr EFI_GUID GlobalVariableGuid = "8BE4DF61-93CA-11D2-AA0D-00E098032B8C"_guid;
constexpr uint32_t LoadOptionActive = 0x01;
constexpr uint32_t LoadOptionHidden = 0x08;
constexpr uint32_t OrderAttributes = StoredRuntimeVariable;

bool IsBuilt(const CommitOptionList& list)
{
    return list.count && list.number && list.attributes && list.disabledMarker;
}

// The option's load option gets its new attributes; an option whose variable cannot be read is left alone.
void WriteOptionAttributes(const char16_t* prefix, uint16_t number, uint32_t attributes)
{
    std::array<char16_t, 16> name{};
    FormatWideString(name, u"%s%04X", prefix, number);
    Bytes option = ReadVariableToPool(name.data(), GlobalVariableGuid);
    if (option.size() < sizeof(uint32_t))
        return;
    std::memcpy(option.data(), &attributes, sizeof(attributes));
    WriteVariable(name.data(), GlobalVariableGuid, OrderAttributes, option);
}

// Writes an order and the active bits of its options. Nothing is written while the list behind it is not built
// or does not hold one option per entry: the order would lose options.
EFI_STATUS CommitOrder(uint32_t id, const CommitOptionList& list, const char16_t* prefix, const char16_t* orderName,
                       bool signalChange)
{
    const Bytes cached = CopyCachedVariable(id);
    if (!IsBuilt(list) || cached.empty() || cached.size() != 2 * list.count())
        return EFI_SUCCESS;
    const size_t n = list.count();
    Vector<uint16_t> order;
    if (!order.Resize(n))
        return EFI_OUT_OF_RESOURCES;
    std::memcpy(order.data(), cached.data(), 2 * n);

    for (size_t i = 0; i < n; ++i) {
        uint32_t& attributes = *list.attributes(i);
        if (!(attributes & LoadOptionHidden))
            attributes &= ~LoadOptionActive;
    }
    for (const uint16_t entry : order) {
        for (size_t i = 0; i < n; ++i) {
            uint32_t& attributes = *list.attributes(i);
            if (list.number(i) == entry && !(attributes & LoadOptionHidden))
                attributes |= LoadOptionActive;
        }
    }
    for (size_t i = 0; i < n; ++i)
        WriteOptionAttributes(prefix, list.number(i), *list.attributes(i));

    // Each disabled position takes the next option that is neither active nor hidden.
    const uint16_t marker = list.disabledMarker();
    size_t next = 0;
    for (uint16_t& entry : order) {
        if (entry != marker)
            continue;
        while (next < n && (*list.attributes(next) & (LoadOptionActive | LoadOptionHidden)))
            ++next;
        if (next == n)
            break;
        entry = list.number(next++);
    }
    const ByteSpan bytes = BytesOfRange(order);
    if (signalChange) {
        const Bytes stored = ReadVariableToPool(orderName, GlobalVariableGuid);
        if (!std::ranges::equal(stored, bytes))
            SignalProtocolGuid(SIGNAL_BOOT_ORDER_CHANGED);
    }
    return WriteVariable(orderName, GlobalVariableGuid, OrderAttributes, bytes);
}

EFI_STATUS CommitVariable(uint32_t id)
{
    const auto* record = VariableRecord(id);
    const Bytes cached = CopyCachedVariable(id);
    if (!record || cached.empty() || (record->flags & (VariableReadOnly | VariableCacheOnly)))
        return EFI_SUCCESS;
    const bool changed = !std::ranges::equal(ReadVariableById(id), cached);
    // A form set's driver acts on the configuration it is handed, as the stock platform driver stores a preferred
    // resolution that nobody chose: what it holds unchanged is not handed back.
    if (!changed && !IsDirectNvramVariable(id, *record))
        return EFI_SUCCESS;
    const EFI_STATUS status = WriteVariableById(id, cached);
    // Another driver refusing a value that did not change must not make every save fail.
    return changed ? status : EFI_SUCCESS;
}

// A question without a varstore starts at zero.
void SeedPrivateVariable(uint32_t id)
{
    auto* entry = VariableCache ? VariableCache->Entry(id) : nullptr;
    const auto* record = VariableRecord(id);
    if (entry && record && (record->flags & VariableCacheOnly) && !entry->IsLoaded())
        (void)entry->value.Resize(std::max<uint16_t>(record->size, 1));
}

} // namespace

void GrowVariableCache(EFI_HII_HANDLE handle, uint32_t oldCount)
{
    const size_t count = SetupData.variables.size();
    bool sized = true;
    for (auto* table : {VariableCache.get(), StandardDefaults.get(), ManufacturingDefaults.get()}) {
        if (table && table->entries.size() < count)
            sized = table->entries.Resize(count) && sized;
    }
    for (uint32_t id = oldCount; sized && VariableCache && id < count; ++id) {
        auto& working = VariableCache->entries[id];
        if (VariableRecord(id)->flags & VariableCacheOnly) {
            SeedPrivateVariable(id);
        } else {
            ReloadCacheEntry(working, id);
        }
        for (auto* defaults : {StandardDefaults.get(), ManufacturingDefaults.get()}) {
            if (defaults && id < defaults->entries.size() && !defaults->entries[id].value.Assign(working.value))
                defaults->entries[id].value.Reset();
        }
    }
    for (size_t i = 1; i < SetupData.pages.size(); ++i) {
        SETUP_PAGE_RECORD& page = *SetupData.pages[i];
        if (page.handle != handle || !IsLivePage(&page))
            continue;
        if ((page.flags & PageDynamic) && page.parentPageId == 0)
            page.parentPageId = DynamicParentPageId;
        if (FrontEnd.BuildFormPageNodes)
            FrontEnd.BuildFormPageNodes(i, i + 1);
        CopyPageDefaults(page, oldCount);
    }
    if (RemovedPageRecord.pending) {
        size_t replacement = DynamicParentPageId;
        for (size_t i = 1; i < SetupData.pages.size(); ++i) {
            const auto* page = SetupData.pages[i];
            if (page->handle == RemovedPageRecord.handle && page->formId == RemovedPageRecord.form) {
                replacement = i;
                break;
            }
        }
        if (FrontEnd.SelectFormPage)
            FrontEnd.SelectFormPage(replacement);
        RemovedPageRecord.pending = false;
    }
}

bool DispatchHotKey(const KEY_CODE_DATA* key)
{
    if (!key)
        return false;
    const KEY_CODE_DATA copy = *key;
    // Every row of the key runs, in table order.
    for (const SETUP_HOTKEY_ENTRY& row : SetupHotKeyTable) {
        if (row.scanCode == copy.Key.ScanCode && row.character == copy.Key.UnicodeChar &&
            MatchShiftState(copy.KeyState.KeyShiftState, row.shiftState))
            row.handler(nullptr, nullptr, nullptr);
    }
    return false;
}

EFI_STATUS CommitBootOrder()
{
    return CommitOrder(BootOrderVariable, OptionLists.boot, u"Boot", u"BootOrder", true);
}

EFI_STATUS SaveAllVariables()
{
    if (CheckNoSubmitIf())
        return EFI_ACCESS_DENIED;
    SignalProtocolGuid(SIGNAL_BEFORE_SAVE);
    if (ResetRequired) {
        uint32_t marker = 0;
        if (FindSaveMarkerVariable(&marker)) {
            const uint16_t saved = 1;
            SetControlValue(marker, 0, sizeof(saved), &saved);
        }
    }
    EFI_STATUS result = EFI_SUCCESS;
    for (uint32_t id = 0; id < SetupData.variables.size(); ++id) {
        EFI_STATUS status = EFI_SUCCESS;
        switch (id) {
        case BootOrderVariable:
            status = CommitOrder(id, OptionLists.boot, u"Boot", u"BootOrder", true);
            break;
        case DriverOrderVariable:
            status = CommitOrder(id, OptionLists.drivers, u"Driver", u"DriverOrder", false);
            break;
        case LegacyDevOrderVariable:
            if (OptionLists.saveLegacyDevOrder) {
                const Bytes order = CopyCachedVariable(id);
                status = order.empty() ? EFI_SUCCESS : OptionLists.saveLegacyDevOrder(order);
            }
            break;
        default:
            status = CommitVariable(id);
            break;
        }
        if (EFI_ERROR(status) && !EFI_ERROR(result))
            result = status;
    }
    // Those who listen for a save hear only of one that stored everything.
    if (EFI_ERROR(result))
        return result;
    RunHook(HOOK_CHANGES_SAVED);
    SignalProtocolGuid(SIGNAL_AFTER_SAVE);
    return result;
}
