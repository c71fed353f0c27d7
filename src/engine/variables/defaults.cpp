// The default tables, and the loading of a default table into the working values.
#include "engine/variables/defaults.h"

#include "common/services.h"
#include "common/variables.h"
#include "engine/exit_messages.h"
#include "engine/forms/callback_context.h"
#include "engine/forms/callbacks.h"
#include "engine/forms/ifr_fields.h"
#include "engine/forms/setup_model.h"
#include "engine/hooks.h"
#include "engine/variables/cache_neighbours.h"

Bytes LanguageAtDefaults;

namespace {

// The language and the orders have defaults of their own, never those of the control records.
bool TakesControlDefaults(uint32_t id)
{
    return id != LanguageVariable && id != BootOrderVariable && id != LegacyDevOrderVariable;
}

// Variables that loading defaults leaves as they are: the language, the user defaults, the drive-security list, and
// counts that follow the option lists.
bool KeepsValueOnDefaults(uint32_t id)
{
    switch (id) {
    case LanguageVariable:
    case UserDefaultsVariable:
    case DriveSecurityVariable:
    case 9:
    case 10:
    case 13:
    case LegacyGroupDeviceCountVariable:
    case 24:
    case 25:
        return true;
    default:
        return false;
    }
}

void WriteDefault(VARIABLE_CACHE* table, uint32_t id, uint16_t offset, ByteSpan value)
{
    AccessCachedBytes(CacheAccess::Write, table, id, offset, static_cast<uint32_t>(value.size()),
                      const_cast<uint8_t*>(value.data()));
}

// Lays the default values kept behind the page's control records over the default tables, and over the working
// values of the variables above `workingAbove`.
void CopyControlDefaults(const SETUP_PAGE_RECORD& page, uint32_t workingAbove)
{
    ForEachPageControl(page, [&](const SETUP_CONTROL_RECORD& control) {
        const uint32_t id = control.variableId;
        if (control.defaultSize == 0 || !control.questionOp || !TakesControlDefaults(id) || id == NoVariable)
            return true;
        const uint16_t offset = GetQuestionVarOffset(control);
        WriteDefault(ManufacturingDefaults.get(), id, offset, control.ManufacturingDefault());
        WriteDefault(StandardDefaults.get(), id, offset, control.StandardDefault());
        if (id > workingAbove)
            WriteDefault(VariableCache.get(), id, offset, control.StandardDefault());
        return true;
    });
}

void CopyDefaultValue(VARIABLE_CACHE& table, const SETUP_CONTROL_RECORD& control)
{
    const uint32_t id = control.variableId;
    const uint16_t width =
        control.type == ControlType::OrderedList ? control.defaultSize : GetQuestionStorageWidth(control.questionOp);
    const uint16_t offset = GetQuestionVarOffset(control);
    const auto* source = table.Entry(id);
    auto* working = VariableCache->Entry(id);
    if (width == 0 || offset == 0xFFFF || !source || !working || source->Size() < uint64_t{offset} + width ||
        KeepsValueOnDefaults(id))
        return;
    if (id == BootOrderVariable || id == DriverOrderVariable) {
        // A default order written before options came or went would name options that are gone and miss new ones.
        Bytes order;
        if (!order.Assign(source->value))
            return;
        const EFI_STATUS fitted = FitDefaultOrder(id, order);
        if (!EFI_ERROR(fitted) || fitted == EFI_UNSUPPORTED)
            working->value = std::move(order);
        return;
    }
    if (id == LegacyDevOrderVariable) {
        MergeDefaultLegacyDevOrder(*working, *source);
        return;
    }
    AccessCachedBytes(CacheAccess::Write, VariableCache.get(), id, offset, width,
                      const_cast<uint8_t*>(source->value.data()) + offset);
}

// The driver of an interactive question may set the default itself; only its success stands for the table's value.
bool DefaultSetByDriver(const SETUP_CONTROL_RECORD& control)
{
    return (control.flags & ControlInteractive) &&
           InvokeQuestionCallback(control, QuestionIdOf(control.questionOp), RequestDefaultStandard) == EFI_SUCCESS;
}

} // namespace

EFI_STATUS LoadDefaultsFromImages()
{
    const size_t count = VariableCount();
    auto standard = VARIABLE_CACHE::Make(count);
    auto manufacturing = VARIABLE_CACHE::Make(count);
    if (!standard || !manufacturing)
        return EFI_OUT_OF_RESOURCES;
    EFI_STATUS status = EFI_SUCCESS;
    for (uint32_t id = 0; id < count; ++id) {
        standard->entries[id].value = ReadVariableById(id);
        if (!manufacturing->entries[id].value.Assign(standard->entries[id].value))
            status = EFI_OUT_OF_RESOURCES;
    }
    StandardDefaults = std::move(standard);
    ManufacturingDefaults = std::move(manufacturing);

    // Name/value questions find their variables through the current page.
    const uint32_t shown = CurrentPageIndex;
    for (uint32_t index = 0; index < SetupData.pages.size(); ++index) {
        if (!IsLivePage(SetupData.pages[index]))
            continue;
        CurrentPageIndex = index;
        CopyControlDefaults(*SetupData.pages[index], UINT32_MAX);
    }
    CurrentPageIndex = shown;

    ReadDefaultsImage(u"StdDefaults", *StandardDefaults);
    ReadDefaultsImage(u"MfgDefaults", *ManufacturingDefaults);
    return status;
}

EFI_STATUS LoadDefaultVariables()
{
    const EFI_STATUS status = LoadDefaultsFromImages();
    if (!StandardDefaults || !ManufacturingDefaults)
        return status;
    for (const uint32_t id : {BootOrderVariable, LegacyDevOrderVariable, DriverOrderVariable}) {
        for (auto* table : {StandardDefaults.get(), ManufacturingDefaults.get()}) {
            if (auto* entry = table->Entry(id))
                entry->value.Reset();
        }
    }
    LanguageAtDefaults = ReadVariableById(LanguageVariable);

    if (auto* entry = StandardDefaults->Entry(BootOrderVariable))
        entry->value = ReadVariableToPool(u"DefaultBootOrder", DefaultBootOrderGuid);
    if (auto* entry = StandardDefaults->Entry(DriverOrderVariable))
        entry->value = ReadVariableToPool(u"DefaultDriverOrder", DefaultDriverOrderGuid);
    if (auto* entry = StandardDefaults->Entry(LegacyDevOrderVariable)) {
        const Bytes legacy = ReadVariableToPool(u"DefaultLegacyDevOrder", DefaultLegacyDevOrderGuid);
        if (!legacy.empty())
            entry->value = OrderDefaultLegacyGroups(legacy);
    }
    RunHook(HOOK_DEFAULTS_LOADED);
    return status;
}

EFI_STATUS CopyPageDefaults(const SETUP_PAGE_RECORD& page, uint32_t idLimit)
{
    if (!StandardDefaults || !ManufacturingDefaults)
        return EFI_NOT_READY;
    CopyControlDefaults(page, idLimit);
    return EFI_SUCCESS;
}

void LoadDefaults(VARIABLE_CACHE* table, const EXIT_CONFIRM_MESSAGE* confirmation)
{
    if (!table || !VariableCache)
        return;
    if (confirmation && !ConfirmWithMessageBox(confirmation->title, confirmation->message))
        return;
    const auto legacyGroup = CurrentLegacyGroupOption();

    CallbacksRunning = true;
    for (const SETUP_PAGE_RECORD* page : SetupData.pages) {
        if (!IsLivePage(page) || page->controlCount == 0)
            continue;
        ForEachPageControl(*page, [&](const SETUP_CONTROL_RECORD& control) {
            if (control.questionOp && !DefaultSetByDriver(control) && !(control.flags & ControlExpressionDefault))
                CopyDefaultValue(*table, control);
            return true;
        });
    }
    SignalProtocolGuid(SIGNAL_AFTER_DEFAULTS);
    CallbacksRunning = false;

    ReselectLegacyGroup(legacyGroup);
    ResetRequired = true;
    RunHook(HOOK_DEFAULTS_APPLIED);
    // The engine's application object would repaint and end an edit here; this system never makes one.
}
