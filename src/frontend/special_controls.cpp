#include "frontend/special_controls.h"

#include "common/debug.h"
#include "engine/boot/boot_choices.h"
#include "engine/boot/boot_options.h"
#include "engine/forms/callbacks.h"
#include "engine/forms/conditions.h"
#include "engine/forms/ifr_fields.h"
#include "engine/forms/question_values.h"
#include "engine/forms/setup_model.h"
#include "engine/security/drive_passwords.h"
#include "engine/security/driver_health.h"
#include "engine/setup_data.h"
#include "engine/text/languages.h"
#include "engine/text/strings.h"
#include "engine/variables/variable_cache.h"
#include "frontend/control_binding.h"
#include "frontend/page_display.h"
#include "frontend/pages/advanced_frame.h"
#include "frontend/pages/form_pages.h"
#include "frontend/style_list.h"
#include "frontend/widget_events.h"
#include "toolkit/widgets/page_container.h"
#include "toolkit/widgets/setup_item_widget.h"

#include <cstring>

const SETUP_CONTROL_RECORD* FocusRememberedControl;
bool DeletesOptions;

namespace {

bool RedisplayPending;
constexpr size_t EntryPromptLimit = 80;
constexpr uint32_t ParentLinkLookup = 0x10011;

// The mode-1 page index that kind 14 gives its pages as their parent; Reuse mode has no page of its own.
uint16_t ExpandedPageIndex;

void TakeGreyState(PAGE_NODE* node)
{
    if (!node->HasItem())
        return;
    const uint8_t state = GetControlGreyState(node->item);
    if (state == node->item->greyState)
        return;
    node->item->greyState = state;
    if (node->dirty == DirtyNone)
        node->dirty = DirtyEnabled;
}

void TakeText(PAGE_NODE* node)
{
    uint32_t length = 0;
    char16_t* text = GetNodeTexts(node->item, &length);
    if (!text)
        return;
    PAGE_ITEM* item = node->item;
    const bool same = length == item->textLength && item->text && std::memcmp(text, item->text, length) == 0;
    if (same) {
        FreePoolBuffer(text);
        if (node->lookupId == LookupOneOfValue)
            node->Raise(DirtyValue);
        return;
    }
    FreePoolBuffer(item->text);
    item->text = text;
    item->textLength = length;
    node->Raise(DirtyText);
}

} // namespace

void RefreshGroupState(PAGE_NODE* group, bool withTexts)
{
    if (!group || !group->HasItem() || group->item->classCode != ItemClass::ControlGroup)
        return;
    TakeGreyState(group);
    for (PAGE_NODE* child = FirstChild(group); child; child = child->next) {
        TakeGreyState(child);
        if (!child->HasItem())
            continue;
        const ItemClass code = child->item->classCode;
        if (code == ItemClass::ControlValue || (withTexts && code == ItemClass::ControlPrompt))
            TakeText(child);
    }
}

void RefreshPageItems(PAGE_NODE* node)
{
    if (node && node->HasItem() && node->item->classCode == ItemClass::PageFrame)
        node = FindFirstItemList(node);
    if (!node || !node->HasItem() || node->item->origin != ItemOrigin::EngineControl)
        return;
    for (PAGE_NODE* child = FirstChild(node); child; child = child->next)
        RefreshGroupState(child, true);
}

void RefreshCurrentPage()
{
    if (LanguageChanged) {
        RefreshShownPages();
        LanguageChanged = false;
    } else {
        PAGE_NODE* page = CurrentFormPage ? CurrentFormPage : FirstChild(CurrentPageRoot);
        RefreshPageItems(page);
    }
    SyncPageWidgets(CurrentPageRoot);
}

void RequestPageRedisplay()
{
    RedisplayPending = true;
}

bool PageRedisplayRequested()
{
    return RedisplayPending;
}

void RedisplayRequestedPage()
{
    RedisplayPending = false;
    MarkPageForRefresh(CurrentPageRoot);
    RefreshCurrentPage();
}

namespace {

// A readout on screen shows the value read now, and is drawn again only when that reads otherwise. Only its text is
// pushed: its state, and with it the focus chain of the page, stays as it is.
void RefreshReadout(PAGE_NODE* node)
{
    PAGE_ITEM* item = node->item;
    uint32_t length = 0;
    char16_t* text = GetNodeTexts(item, &length);
    if (!text)
        return;
    if (item->text && item->textLength == length && std::memcmp(item->text, text, length) == 0) {
        FreePoolBuffer(text);
        return;
    }
    FreePoolAndNull(item->text);
    item->text = static_cast<char16_t*>(AllocCopiedPool(text, length));
    item->textLength = item->text ? length : 0;
    node->widget->SetValueKind(node->valueKind);
    // The widget takes the block.
    node->widget->SetValue(text, length);
}

} // namespace

void RefreshItemValues(PAGE_NODE* node, bool* changed)
{
    if (!node)
        return;
    for (PAGE_NODE* child = FirstChild(node); child; child = child->next) {
        PAGE_ITEM* item = child->HasItem() ? child->item : nullptr;
        const SETUP_CONTROL_RECORD* control = item ? item->Control() : nullptr;
        if (item && item->classCode == ItemClass::TuningReadout) {
            if (item->refreshCountdown != 0 && --item->refreshCountdown == 0) {
                item->refreshCountdown = item->refreshReload;
                if (child->widget && TransitionIdle)
                    RefreshReadout(child);
            }
            continue;
        }
        if (control && item->refreshCountdown != 0 && --item->refreshCountdown == 0) {
            const uint8_t interval = control->RefreshCount();
            switch (control->type) {
            case ControlType::Date:
            case ControlType::Time:
                item->refreshCountdown = interval / 5;
                break;
            case ControlType::Action:
                item->refreshCountdown = interval;
                break;
            default:
                item->refreshCountdown = item->refreshReload ? item->refreshReload : interval / 10;
                break;
            }
            if (control->type != ControlType::Date && control->type != ControlType::Time &&
                control->type != ControlType::Action && control->type != ControlType::Text)
                LoadControlValue(*control);
            *changed = true;
            RefreshGroupState(child->parent, true);
        }
        RefreshItemValues(child, changed);
    }
}

namespace {

// The list variable of a special control, and its id.
uint32_t ListVariableOf(const SETUP_CONTROL_RECORD& control)
{
    uint32_t variableId = GetConditionVariableId(control);
    SPECIAL_CONTROL_RECORD* special = nullptr;
    return FindConditionTest(control, variableId, &special) ? variableId : 0;
}

SpecialKind KindOf(const SETUP_CONTROL_RECORD& control)
{
    SPECIAL_CONTROL_RECORD* special = nullptr;
    const uint16_t value = GetConditionTestValue(control, &special);
    return value != NotSpecialControl && special ? special->kind : SpecialKind::None;
}

// A copy of the record with what follows it, and of its ops from the outermost condition to the end of the
// question's scope, never past the bytes of the package that holds them. Both blocks go with the model.
SETUP_CONTROL_RECORD* CopyControl(const SETUP_CONTROL_RECORD& control)
{
    const auto* question = reinterpret_cast<const uint8_t*>(control.questionOp);
    const auto* condition = reinterpret_cast<const uint8_t*>(control.conditionOp);
    const ByteSpan held = IfrBytesFrom(question);
    if (!question || held.empty())
        return nullptr;
    const size_t scope = control.questionOp->Scope ? ScopeLength(control.questionOp) : OpLength(control.questionOp);
    if (scope == 0 || scope > held.size())
        return nullptr;
    const bool conditionsBefore =
        condition && condition < question && IfrBytesFrom(condition).size() >= held.size() &&
        static_cast<size_t>(question - condition) == IfrBytesFrom(condition).size() - held.size();
    const size_t before = conditionsBefore ? static_cast<size_t>(question - condition) : 0;
    auto* ops = static_cast<uint8_t*>(AllocCopiedPool(question - before, before + scope));
    auto* record = static_cast<SETUP_CONTROL_RECORD*>(AllocCopiedPool(&control, control.Size()));
    if (!ops || !record || !RegisterIfrRegion({ops, before + scope}) || !Model.clones.Append(ops)) {
        UnregisterIfrRegion(ops);
        FreePoolBuffer(ops);
        FreePoolBuffer(record);
        return nullptr;
    }
    if (!Model.clones.Append(reinterpret_cast<uint8_t*>(record))) {
        FreePoolBuffer(record);
        return nullptr;
    }
    record->questionOp = reinterpret_cast<IfrOp*>(ops + before);
    record->conditionOp = conditionsBefore ? reinterpret_cast<IfrOp*>(ops) : nullptr;
    return record;
}

// The copy compares with its own entry.
void SetComparedValue(SETUP_CONTROL_RECORD& copy, uint16_t value)
{
    uint32_t variableId = GetConditionVariableId(copy);
    auto* test = const_cast<IfrOp*>(FindConditionTest(copy, variableId, nullptr));
    if (IsOp(test, EFI_IFR_EQ_ID_VAL_OP))
        SetOpField<uint16_t>(test, 4, value);
    else if (IsOp(test, EFI_IFR_EQ_ID_VAL_LIST_OP))
        SetOpField<uint16_t>(test, 6, value);
}

void SetPrompt(SETUP_CONTROL_RECORD& control, WideView text)
{
    const EFI_STRING_ID id = SharedStringInAllLanguages(control.handle, text);
    if (id == 0 || id == NoString)
        return;
    control.prompt = id;
    SetOpField<EFI_STRING_ID>(control.questionOp, IfrOffset::Prompt, id);
}

void SetHelp(SETUP_CONTROL_RECORD& control, EFI_STRING_ID help)
{
    control.help = help;
    if (control.questionOp && control.questionOp->OpCode != EFI_IFR_SUBTITLE_OP)
        SetOpField<EFI_STRING_ID>(control.questionOp, IfrOffset::Help, help);
}

// The n-th page of another driver's form set that the setup was not built with.
SETUP_PAGE_RECORD* DynamicPage(size_t n, uint16_t* index)
{
    for (size_t i = 0; i < SetupData.pages.size(); ++i) {
        SETUP_PAGE_RECORD* page = SetupData.pages[i];
        if (!page || !(page->flags & PageDynamic) || !IsLivePage(page))
            continue;
        if (n-- == 0) {
            *index = static_cast<uint16_t>(i);
            return page;
        }
    }
    return nullptr;
}

// The n-th boot option that stands for a group of legacy devices.
const BOOT_OPTION* LegacyOption(size_t n)
{
    for (const BOOT_OPTION& option : BootOptions) {
        if (!option.IsLegacy() || (HideHiddenBootOptions && option.IsHidden()))
            continue;
        if (n-- == 0)
            return &option;
    }
    return nullptr;
}

EFI_STRING_ID LegacyGroupText(const BOOT_OPTION& option)
{
    constexpr EFI_STRING_ID ByType[] = {113, 108, 106, 107, 112, 111, 109};
    uint16_t type = 0;
    if (const DevicePath* node = option.Path(); node && node->Length >= 6)
        std::memcpy(&type, reinterpret_cast<const uint8_t*>(node) + 4, sizeof(type));
    if (type == 2 && option.description.View() == u"USB")
        return 111;
    if (type == 0x80)
        return 110;
    return type < std::size(ByType) ? ByType[type] : 113;
}

void SetEntryText(PAGE_NODE* node, SETUP_CONTROL_RECORD& control, SpecialKind kind, uint16_t entry, ExpandMode mode)
{
    switch (kind) {
    case SpecialKind::FormSetCallback: {
        // A row past the variable's end names nothing.
        const Bytes rows = CopyCachedVariable(FormSetCallbackVariable);
        const size_t at = FormSetCallbackRowsOffset + size_t{entry} * sizeof(FORMSET_CALLBACK_ROW);
        if (at + sizeof(FORMSET_CALLBACK_ROW) > rows.size())
            return;
        FORMSET_CALLBACK_ROW row;
        std::memcpy(&row, rows.data() + at, sizeof(row));
        control.handle = reinterpret_cast<EFI_HII_HANDLE>(static_cast<uintptr_t>(row.handle));
        control.prompt = row.title;
        SetOpField<EFI_STRING_ID>(control.questionOp, IfrOffset::Prompt, row.title);
        SetHelp(control, row.help);
        return;
    }
    case SpecialKind::BootOrderEntry:
        if (const char16_t* name = GetBootEntryName(entry))
            SetPrompt(control, ViewOf(name));
        return;
    case SpecialKind::LegacyGroup:
        if (const BOOT_OPTION* option = LegacyOption(entry)) {
            const WideString text = GetHiiString(OwnPackageList(), LegacyGroupText(*option));
            if (text)
                SetPrompt(control, text);
        }
        return;
    case SpecialKind::DriveSecurity: {
        if (VariableCount() <= DriveSecurityVariable)
            return;
        RefreshDriveSecurityStatus(entry);
        const EFI_STRING_ID id = UpdateIdeSecDevVariable(entry);
        const WideString text = id ? GetHiiString(OwnPackageList(), id) : WideString{};
        if (text)
            SetPrompt(control, text);
        return;
    }
    case SpecialKind::HealthDriver:
        if (const WideString name = GetDriverHealthName(entry))
            SetPrompt(control, name);
        return;
    case SpecialKind::HealthController:
        if (DRIVER_HEALTH_ENTRY* device = DriverHealthEntry(entry)) {
            if (const WideString text = GetDriverHealthItemText(*device))
                SetPrompt(control, text);
        }
        return;
    case SpecialKind::FormSetEntry: {
        uint16_t index = 0;
        SETUP_PAGE_RECORD* page = DynamicPage(entry, &index);
        if (!page)
            return;
        if (page->title != NoString) {
            const WideString title = GetHiiString(page->handle, page->title);
            if (title) {
                SetPrompt(control, title);
                PrintDebugMessage("Setup: device page %d is %s\n", index, title.CStr());
            }
        }
        EFI_STRING_ID title = 0, help = 0;
        if (!EFI_ERROR(GetFormSetTitle(page->handle, &title, &help)) && help != 0) {
            const WideString text = GetHiiString(page->handle, help);
            const EFI_STRING_ID own = text ? SharedStringInAllLanguages(control.handle, text) : NoString;
            if (own != NoString && own != 0)
                SetHelp(control, own);
        }
        control.destinationPageId = index;
        if (mode == ExpandMode::Append && node && node->HasItem()) {
            const SETUP_PAGE_RECORD* shown = static_cast<const SETUP_PAGE_RECORD*>(node->item->payload);
            for (size_t i = 0; shown && i < SetupData.pages.size(); ++i) {
                if (SetupData.pages[i] == shown)
                    ExpandedPageIndex = static_cast<uint16_t>(i);
            }
        }
        page->parentPageId = ExpandedPageIndex;
        return;
    }
    default:
        return;
    }
}

// The group that the control takes over: its item and those of all its nodes below, which may stand on the record
// that the control replaces. Its widgets show the values when the page is marked for a refresh.
void ReuseGroup(PAGE_NODE* group, SETUP_CONTROL_RECORD* control)
{
    group->item->payload = control;
    ForEachNode(group, [control](PAGE_NODE* child) {
        // A readout's payload is its own record, which names the control.
        if (TUNING_READOUT_PAYLOAD* readout = child->HasItem() ? child->item->Readout() : nullptr)
            readout->control = control;
        else if (child->HasItem() && child->item->origin == ItemOrigin::EngineControl)
            child->item->payload = control;
    });
}

bool IsControlGroup(const PAGE_NODE* node)
{
    return node && node->HasItem() && node->item->classCode == ItemClass::ControlGroup;
}

} // namespace

void RefreshDriveSecurityStatus(uint16_t drive)
{
    if (VariableCount() <= DriveSecurityVariable)
        return;
    Bytes statuses = CopyCachedVariable(DriveSecurityVariable);
    if (statuses.size() < sizeof(HDD_SECURITY_STATUS))
        return;
    HDD_SECURITY_STATUS status{};
    std::memcpy(&status, statuses.data(), sizeof(status));
    GetHddSecurityStatus(status, drive);
    SetControlValue(DriveSecurityVariable, 0, sizeof(status), &status);
}

namespace {

enum class EntryFate : uint8_t {
    Shown,
    Disabled, // a disabled boot entry outside a one-of list: no group
    Hidden,   // a hidden option while those are hidden: no group, and the later entries count on without it
};

EntryFate FateOf(const SETUP_CONTROL_RECORD& control, uint32_t list, uint16_t n)
{
    const bool bootList = list == BootOptionCountVariable || list == BootEntryCountVariable;
    if (bootList && control.type != ControlType::OneOf && IsBootEntryDisabled(n, true))
        return EntryFate::Disabled;
    const bool orderList = bootList || list == DriverOptionCountVariable;
    // The delete lists' copies are never passed over for a hidden option.
    const uint32_t own = control.variableId;
    if (HideHiddenBootOptions && orderList && own != BootDeleteVariable && own != BootDeleteVariable2 &&
        own != DriverDeleteVariable && own != DriverDeleteVariable2) {
        const Vector<BOOT_OPTION>& options = list == DriverOptionCountVariable ? DriverOptions : BootOptions;
        if (n < options.size() && options[n].IsHidden())
            return EntryFate::Hidden;
    }
    return EntryFate::Shown;
}

// How many groups an expansion of the control makes now.
uint16_t ExpandedGroupCount(const SETUP_CONTROL_RECORD& control)
{
    if (!control.questionOp)
        return 0;
    const uint32_t list = ListVariableOf(control);
    if (list == FormSetCallbackVariable)
        ReloadCachedVariable(FormSetCallbackVariable);
    const uint16_t count = SpecialEntryCount(control);
    uint16_t groups = 0;
    for (uint16_t n = 0; n < count; ++n)
        groups += FateOf(control, list, n) == EntryFate::Shown;
    return groups;
}

} // namespace

uint16_t SpecialEntryCount(const SETUP_CONTROL_RECORD& control)
{
    const uint32_t list = ListVariableOf(control);
    const SETUP_VARIABLE_RECORD* variable = VariableRecord(list);
    if (!variable)
        return 0;
    if (ViewOf(variable->name, std::size(variable->name)) == u"PlatformLangCodes")
        return 1;
    const Bytes value = CopyCachedVariable(list);
    if (value.size() < sizeof(uint16_t))
        return 0;
    uint16_t count = 0;
    std::memcpy(&count, value.data(), sizeof(count));
    return count;
}

WideString FormatEntryPrompt(WideView pattern, uint32_t number, size_t limit)
{
    Vector<char16_t> text;
    bool substituted = false;
    for (size_t i = 0; i < pattern.size() && text.size() < limit; ++i) {
        if (!substituted && pattern[i] == u'%' && i + 1 < pattern.size()) {
            // Flags and a width may stand between the sign and the conversion: "%d", "%2d", "%-3u".
            size_t j = i + 1;
            while (j < pattern.size() &&
                   (pattern[j] == u'-' || pattern[j] == u'0' || (pattern[j] >= u'1' && pattern[j] <= u'9')))
                ++j;
            if (j < pattern.size() && (pattern[j] == u'd' || pattern[j] == u'u' || pattern[j] == u'i')) {
                char16_t digits[12];
                size_t count = 0;
                uint32_t value = number;
                do {
                    digits[count++] = static_cast<char16_t>(u'0' + value % 10);
                    value /= 10;
                } while (value != 0);
                while (count > 0 && text.size() < limit) {
                    if (!text.Append(digits[--count]))
                        return {};
                }
                substituted = true;
                i = j;
                continue;
            }
        }
        if (!text.Append(pattern[i]))
            return {};
    }
    return WideString::Copy(WideView{text.data(), text.size()});
}

void GetSpecialControlText(PAGE_NODE* node, SETUP_CONTROL_RECORD* control, ExpandMode mode)
{
    if (!control || (control->type != ControlType::Submenu && control->type != ControlType::StaticLink))
        return;
    const uint16_t entry = GetConditionTestValue(*control, nullptr);
    if (entry == NotSpecialControl)
        return;
    if (mode == ExpandMode::Append && node && !(node->HasItem() && node->item->origin == ItemOrigin::EngineControl))
        return;
    SetEntryText(node, *control, KindOf(*control), entry, mode);
}

void ExpandSpecialControl(PAGE_NODE*& node, SETUP_CONTROL_RECORD* control, const SPECIAL_CONTROL_RECORD* special,
                          ExpandMode mode)
{
    if (!control || !special || !control->questionOp)
        return;
    if (special->flags & SpecialSendsChanged)
        SendChangedCallback(control->handle, NotSpecialControl, 0);
    const uint32_t list = ListVariableOf(*control);
    if (list == FormSetCallbackVariable)
        ReloadCachedVariable(FormSetCallbackVariable);
    const uint16_t count = SpecialEntryCount(*control);
    PrintDebugMessage("Setup: control %d stands for %d entries of list %d\n", control->controlNumber, count, list);
    const bool oneOf = control->type == ControlType::OneOf;
    const uint32_t own = control->variableId;
    PAGE_NODE* parent = node;
    uint16_t skipped = 0;
    bool first = true;
    for (uint16_t n = 0; n < count; ++n) {
        // Reuse mode stays within the run of groups made from this very control.
        if (mode == ExpandMode::Reuse &&
            (!node || !IsControlGroup(node) || node->item->controlNumber != control->controlNumber))
            break;
        const EntryFate fate = FateOf(*control, list, n);
        if (fate == EntryFate::Hidden)
            ++skipped;
        if (fate != EntryFate::Shown)
            continue;
        SETUP_CONTROL_RECORD* copy = CopyControl(*control);
        if (!copy)
            break;
        const bool shifted = oneOf && (list == BootOptionCountVariable || list == DriverOptionCountVariable);
        const uint16_t value = shifted ? static_cast<uint16_t>(n - skipped) : n;
        SetComparedValue(*copy, value);
        if (oneOf) {
            const WideString pattern = GetHiiString(control->handle, GetPromptToken(control->questionOp));
            const WideString prompt = FormatEntryPrompt(pattern ? pattern.View() : WideView{u" "},
                                                        static_cast<uint32_t>(n - skipped + 1), EntryPromptLimit);
            if (prompt)
                SetPrompt(*copy, prompt);
            SetOpField<uint16_t>(copy->questionOp, IfrOffset::VarStoreInfo, static_cast<uint16_t>(2 * value));
            switch (special->kind) {
            case SpecialKind::BootOrderEntry:
                if (own == BootOrderVariable)
                    BuildBootOptionChoices(*copy, value);
                break;
            case SpecialKind::LanguageList:
                if (!LanguageTable.empty())
                    BuildLanguageOptions(*copy);
                break;
            case SpecialKind::LegacyGroup:
                BuildBbsDeviceChoices(*copy, value);
                break;
            case SpecialKind::DriverOrderEntry:
                if (own == DriverOrderVariable)
                    BuildDriverOptionChoices(*copy, value);
                break;
            default:
                break;
            }
            const bool evaluated = special->kind == SpecialKind::BootOrderEntry ||
                                   special->kind == SpecialKind::LegacyGroup ||
                                   special->kind == SpecialKind::DriverOrderEntry;
            if (evaluated && !first)
                EvaluateControlCondition(*copy);
        }
        first = false;
        GetSpecialControlText(mode == ExpandMode::Append ? parent : node, copy, mode);
        if (mode == ExpandMode::Append) {
            if (!BuildControlNodes(parent, copy))
                break;
        } else {
            if (IsControlGroup(node))
                ReuseGroup(node, copy);
            node = node->next;
        }
    }
    ValuesEdited = false;
}

namespace {

// The group's widgets go first, then its items and nodes; the control copies stay with the model.
void FreeGroup(PAGE_NODE* group)
{
    DetachPageWidgets(group);
    for (PAGE_NODE* child = FirstChild(group); child;) {
        PAGE_NODE* next = child->next;
        FreeGroup(child);
        child = next;
    }
    if (group->HasItem()) {
        if (CurrentItem == group->item)
            CurrentItem = nullptr;
        if (ModeSwitchItem == group->item)
            ModeSwitchItem = nullptr;
        FreeNodeItem(group->item);
    }
    FreeStyleList(group->styleList);
    FreePoolBuffer(group);
}

uint16_t ControlNumberOf(const PAGE_NODE* node)
{
    const SETUP_CONTROL_RECORD* control = node && node->HasItem() ? node->item->Control() : nullptr;
    return control ? control->controlNumber : 0;
}

bool HasControl(const PAGE_NODE* node)
{
    return node && node->HasItem() && node->item->Control();
}

} // namespace

void RebuildDynamicItems(PAGE_NODE* page, SETUP_PAGE_RECORD* record)
{
    if (!page || !record)
        return;
    FocusRememberedControl = nullptr;
    PAGE_NODE* list = FindFirstItemList(page);
    if (!list)
        return;
    PAGE_NODE* position = FirstChild(list);
    if (position && position->lookupId == ParentLinkLookup)
        position = position->next;
    bool expanded = false;
    SETUP_CONTROL_RECORD* last = nullptr;
    ForEachPageControl(*record, [&](SETUP_CONTROL_RECORD& control) {
        DeletesOptions = control.variableId == BootDeleteVariable || control.variableId == DriverDeleteVariable;
        SPECIAL_CONTROL_RECORD* special = nullptr;
        if (!control.conditionOp || GetConditionTestValue(control, &special) != 0xFFFF || !special) {
            // A control that made no group (one that has no widget) leaves the place where it is.
            if (position && ControlNumberOf(position) == control.controlNumber)
                position = position->next;
            return true;
        }
        // The run of groups made from this control before.
        PAGE_NODE* start = nullptr;
        PAGE_NODE* end = nullptr;
        for (PAGE_NODE* node = position; node; node = node->next) {
            if (!HasControl(node))
                continue;
            if (!start) {
                if (ControlNumberOf(node) == control.controlNumber)
                    start = node;
                continue;
            }
            if (ControlNumberOf(node) != control.controlNumber) {
                end = node;
                break;
            }
        }
        // The nodes behind the place wait aside while the control appends its groups.
        Vector<PAGE_NODE*> behind;
        PAGE_NODE* from = start ? start : position;
        for (PAGE_NODE* node = from; node; node = node->next) {
            if (start && node == end)
                break;
            if (!start && !behind.Append(node))
                return false;
        }
        if (start) {
            for (PAGE_NODE* node = end; node; node = node->next) {
                if (!behind.Append(node))
                    return false;
            }
            for (PAGE_NODE* node = start; node && node != end;) {
                PAGE_NODE* next = node->next;
                RemoveChildNode(list, node);
                FreeGroup(node);
                node = next;
            }
        }
        for (PAGE_NODE* node : behind)
            RemoveChildNode(list, node);
        PAGE_NODE* target = list;
        ExpandSpecialControl(target, &control, special, ExpandMode::Append);
        for (PAGE_NODE* node : behind)
            AppendChildNode(list, node);
        position = start ? end : position;
        expanded = true;
        last = &control;
        return true;
    });
    if (!expanded)
        return;
    ApplyStyleTable(list, FormPageStyles());
    FocusRememberedControl = last;
    page->Raise(DirtyRebuild);
}

namespace {

// The groups that stand for controls of the page; the parent link and the nodes that are no group are passed over.
PAGE_NODE* NextEngineGroup(PAGE_NODE* node)
{
    while (node && !(IsControlGroup(node) && node->item->origin == ItemOrigin::EngineControl))
        node = node->next;
    return node;
}

// Whether the list's groups still stand for the record's controls, in order: one group for each plain control of the
// same number and type, and for a list control either no group yet (the page was not opened since it was built) or
// as many as its list makes now. Only the groups' own marks are read: the records they point at may be gone.
bool GroupsMatch(PAGE_NODE* list, SETUP_PAGE_RECORD& record)
{
    PAGE_NODE* group = NextEngineGroup(FirstChild(list));
    bool matches = true;
    ForEachPageControl(record, [&](SETUP_CONTROL_RECORD& control) {
        if (IsListControl(control)) {
            uint16_t run = 0;
            for (; group && group->item->controlNumber == control.controlNumber; group = NextEngineGroup(group->next))
                ++run;
            SPECIAL_CONTROL_RECORD* special = nullptr;
            GetConditionTestValue(control, &special);
            matches = run == 0 || (special && run == ExpandedGroupCount(control));
            return matches;
        }
        matches =
            group && group->item->controlNumber == control.controlNumber && group->item->controlType == control.type;
        group = matches ? NextEngineGroup(group->next) : nullptr;
        return matches;
    });
    return matches && !group;
}

// The groups of a matching list take the record's controls: a plain control is their payload, a list control is
// expanded again over its groups.
void RepointGroups(PAGE_NODE* list, SETUP_PAGE_RECORD& record)
{
    PAGE_NODE* group = NextEngineGroup(FirstChild(list));
    ForEachPageControl(record, [&](SETUP_CONTROL_RECORD& control) {
        if (!IsListControl(control)) {
            ReuseGroup(group, &control);
            group = NextEngineGroup(group->next);
            return true;
        }
        SPECIAL_CONTROL_RECORD* special = nullptr;
        GetConditionTestValue(control, &special);
        if (group && special && group->item->controlNumber == control.controlNumber)
            ExpandSpecialControl(group, &control, special, ExpandMode::Reuse);
        // A group that the expansion could not reuse keeps the copy it has, which lives as long as the model.
        for (group = NextEngineGroup(group); group && group->item->controlNumber == control.controlNumber;)
            group = NextEngineGroup(group->next);
        return true;
    });
}

// The list's nodes are made again from the record. The old ones may point at records that are gone: they let go of
// them before their widgets do, and no one keeps one of them.
void RebuildFormPageList(PAGE_NODE* page, PAGE_NODE* list, SETUP_PAGE_RECORD* record, uint16_t pageIndex)
{
    ForEachNode(list, [](PAGE_NODE* node) {
        if (TUNING_READOUT_PAYLOAD* readout = node->HasItem() ? node->item->Readout() : nullptr)
            readout->control = nullptr;
        else if (node->HasItem() && node->item->origin == ItemOrigin::EngineControl)
            node->item->payload = nullptr;
    });
    for (PAGE_NODE* node = FirstChild(list); node;) {
        PAGE_NODE* next = node->next;
        if (node->HasItem() && ShownPageItem == node->item)
            ShownPageItem = nullptr;
        RemoveChildNode(list, node);
        FreeGroup(node);
        node = next;
    }
    if (FillFormPageList(list, record, pageIndex, RootPageIndex))
        ApplyStyleTable(list, FormPageStyles());
    PrintDebugMessage("Setup: form page %d built again over the changed model\n", pageIndex);
    // The shown page gets its lists now, as when it opens; the others get them when they do.
    if (page == CurrentFormPage)
        RebuildDynamicItems(page, record);
    page->Raise(DirtyRebuild);
}

} // namespace

void RefreshDynamicFormItems()
{
    for (size_t index = 0; index < SetupData.pages.size(); ++index) {
        SETUP_PAGE_RECORD* record = SetupData.pages[index];
        // The favourites tab lists the controls of other pages; it builds its rows again by itself.
        if (!IsLivePage(record) || record->formId == FavoritesFormId)
            continue;
        const auto pageIndex = static_cast<uint16_t>(index);
        PAGE_NODE* page = FindBuiltFormPage(pageIndex);
        if (!page || !page->HasItem() || page->item->formId != record->formId || page->item->pageIndex != index)
            continue;
        PAGE_NODE* list = FindFirstItemList(page);
        if (!list || !list->HasItem())
            continue;
        page->item->payload = record;
        list->item->payload = record;
        const bool linked = RepointParentLink(list, record);
        if (linked && GroupsMatch(list, *record)) {
            RepointGroups(list, *record);
            // The shown page takes the values at once; the others take them when they open.
            if (page == CurrentFormPage) {
                MarkPageForRefresh(page);
                page->Raise(DirtyValue);
            }
        } else {
            RebuildFormPageList(page, list, record, pageIndex);
        }
    }
}

void RefreshHealthRowText(SETUP_CONTROL_RECORD& control, uint16_t entry)
{
    if (DRIVER_HEALTH_ENTRY* device = DriverHealthEntry(entry)) {
        if (const WideString text = GetDriverHealthItemText(*device))
            SetPrompt(control, text);
    }
}
