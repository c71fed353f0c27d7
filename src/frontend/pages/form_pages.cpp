#include "frontend/pages/form_pages.h"

#include "common/vector.h"
#include "engine/forms/conditions.h"
#include "engine/forms/ifr_fields.h"
#include "engine/forms/setup_model.h"
#include "engine/text/strings.h"
#include "frontend/board_data/board_data.h"
#include "frontend/control_binding.h"
#include "frontend/page_display.h"
#include "frontend/pages/advanced_frame.h"
#include "frontend/pages/frame_layout.h"
#include "frontend/readouts/memory_timings.h"
#include "frontend/widget_events.h"
#include "toolkit/widget.h"
#include "toolkit/widgets/setup_item_widget.h"

#include <cstring>

namespace {

constexpr EFI_FORM_ID InformationFormId = 10082;
constexpr EFI_FORM_ID MonitorFormId = 10013;
// The tuning form and its memory timings, whose questions show the values in force beside them.
constexpr EFI_FORM_ID TuningFormId = 10009;
constexpr EFI_FORM_ID MemoryTimingFormId = 10409;
constexpr uint8_t MostReadoutColumns = 4;
constexpr uint8_t ReadoutRefreshTicks = 3;
constexpr std::u16string_view SeparatorText = u":--:";
constexpr uint16_t SpecialListTest = 0xFFFF;

// What the parent link's button carries: the sub-form it stands on and the page it leads back to.
struct LinkPayload {
    LAYOUT_ITEM_PAYLOAD base;
    SETUP_PAGE_RECORD* page;
    uint16_t pageIndex;
    EFI_FORM_ID formId;
    uint16_t parentPageIndex;
};

// What the page frame's item carries beside the page record: where it sits in the engine's page list, and the
// control that last had the focus on it.
struct FormPage {
    PAGE_NODE* node;
    uint16_t pageIndex;
    bool removed;
    uint64_t rememberedNumber;
    uint64_t rememberedKey;
};
Vector<FormPage> FormPages;

FormPage* RecordOf(const PAGE_NODE* page)
{
    for (FormPage& record : FormPages) {
        if (record.node == page)
            return &record;
    }
    return nullptr;
}

bool HasSubtitleOp(const SETUP_CONTROL_RECORD& control)
{
    return control.questionOp && control.questionOp->OpCode == EFI_IFR_SUBTITLE_OP;
}

PAGE_NODE* AppendNode(PAGE_NODE* parent, ItemOrigin origin, ItemClass classCode, void* payload, uint32_t type,
                      uint32_t lookup)
{
    PAGE_NODE* node = NewNode(origin, classCode, payload);
    if (!node)
        return nullptr;
    node->widgetType = type;
    node->lookupId = lookup;
    AppendChildNode(parent, node);
    return node;
}

// The text of a text control, exactly as its string reads.
bool IsSeparatorText(const SETUP_CONTROL_RECORD& control)
{
    if (!control.questionOp || control.questionOp->OpCode != EFI_IFR_TEXT_OP)
        return false;
    // A text is no question: its prompt is the record's.
    const EFI_STRING_ID prompt = control.prompt;
    if (prompt == NoString || prompt == 0)
        return false;
    const WideString text = GetHiiString(control.handle, prompt);
    return text && text.View() == SeparatorText;
}

// A text whose second text is none or empty leaves the value's place empty, so that its prompt may run across it.
bool HasSecondText(const SETUP_CONTROL_RECORD& control)
{
    const IfrOp* op = control.questionOp;
    if (!op)
        return true;
    const auto second = OpField<EFI_STRING_ID>(op, IfrOffset::Help + 2);
    if (second == NoString || second == 0)
        return false;
    const WideString text = GetHiiString(control.handle, second);
    return text && !text.View().empty();
}

uint32_t GroupLookup(const SETUP_CONTROL_RECORD& control)
{
    if (control.type == ControlType::Date || control.type == ControlType::Time)
        return LookupDateTimeGroup;
    if (HasSubtitleOp(control) || control.type == ControlType::Subtitle || control.type == ControlType::Text)
        return LookupHeadingGroup;
    return LookupControlGroup;
}

void SetPromptLookup(PAGE_NODE* prompt, const SETUP_CONTROL_RECORD& control)
{
    switch (control.type) {
    case ControlType::Submenu:
    case ControlType::StaticLink:
    case ControlType::Password:
    case ControlType::Action:
        prompt->widgetType = WidgetTextButton;
        prompt->lookupId = LookupLink;
        prompt->actionFlag = 1;
        return;
    case ControlType::Subtitle:
        prompt->lookupId = LookupSubtitleControlPrompt;
        return;
    default:
        break;
    }
    if (HasSubtitleOp(control))
        prompt->lookupId = LookupSubtitle;
    else if (control.type == ControlType::Text)
        prompt->lookupId = LookupTextPrompt;
    else if (control.IsCheckBox())
        prompt->lookupId = LookupCheckBoxPrompt;
    else if (control.type == ControlType::OneOf)
        prompt->lookupId = LookupOneOfPrompt;
    else
        prompt->lookupId = LookupPlainText;
}

// The interval byte counts fifths of a second for dates and times, page ticks for actions and tenths of a second
// for everything else; one refresh per countdown of page ticks.
void SetRefresh(PAGE_ITEM* item, const SETUP_CONTROL_RECORD& control, EFI_FORM_ID formId)
{
    const uint32_t interval = (control.flags & ControlRefreshCountMask) >> SETUP_CONTROL_RECORD::RefreshCountShift;
    uint32_t countdown = 0;
    if (interval != 0) {
        if (control.type == ControlType::Date || control.type == ControlType::Time)
            countdown = interval / 5;
        else if (control.type == ControlType::Action)
            countdown = interval;
        else
            countdown = interval / 10;
    } else if (formId == MonitorFormId && control.type == ControlType::OneOf && (control.flags & ControlInteractive)) {
        countdown = 3;
    }
    item->refreshCountdown = static_cast<uint8_t>(countdown);
    item->refreshReload = static_cast<uint8_t>(countdown);
}

bool HasReadouts(const SETUP_CONTROL_RECORD& control, EFI_FORM_ID formId)
{
    return (formId == TuningFormId || formId == MemoryTimingFormId) &&
           (control.type == ControlType::OneOf || control.type == ControlType::String);
}

EFI_STRING_ID PromptOf(const SETUP_CONTROL_RECORD& control)
{
    return control.questionOp ? GetPromptToken(control.questionOp) : control.prompt;
}

bool AppendReadout(PAGE_NODE* group, SETUP_CONTROL_RECORD& control, EFI_FORM_ID shownOn, uint8_t column,
                   uint32_t lookup)
{
    auto* payload = static_cast<TUNING_READOUT_PAYLOAD*>(AllocZeroedPool(sizeof(TUNING_READOUT_PAYLOAD)));
    if (!payload)
        return false;
    *payload = {PromptOf(control), shownOn, column, &control};
    PAGE_NODE* readout = AppendNode(group, ItemOrigin::EngineControl, ItemClass::TuningReadout, payload,
                                    WidgetLabeledStateImage, lookup);
    if (!readout) {
        FreePoolBuffer(payload);
        return false;
    }
    readout->valueKind = ItemValueKind::ITEM_VALUE_DISPLAY_TEXT;
    // The value in force is read again every few page ticks.
    readout->item->refreshCountdown = ReadoutRefreshTicks;
    readout->item->refreshReload = ReadoutRefreshTicks;
    return true;
}

// The columns of the values in force beside a memory timing or a voltage, when the board has them: the prompt takes
// the look of a row with that many columns.
bool AddReadouts(PAGE_NODE* group, PAGE_NODE* prompt, SETUP_CONTROL_RECORD& control, EFI_FORM_ID shownOn)
{
    uint8_t columns = 0;
    if (!BoardDataProviders.isDramTimingItem || !BoardDataProviders.isDramTimingItem(PromptOf(control), &columns))
        return true;
    SetItemVariant(prompt, columns);
    if (columns < MostReadoutColumns) {
        for (uint8_t k = 0; k <= columns; ++k) {
            if (!AppendReadout(group, control, shownOn, k, LookupMemoryReadout + k))
                return false;
        }
        return true;
    }
    return AppendReadout(group, control, shownOn, columns,
                         columns == VoltageColumn ? LookupVoltageReadout : LookupMemoryReadoutOther);
}

} // namespace

bool BuildControlGroup(PAGE_NODE* list, SETUP_CONTROL_RECORD& control, EFI_FORM_ID formId, EFI_FORM_ID shownOn)
{
    using enum ItemOrigin;
    PAGE_NODE* group =
        AppendNode(list, EngineControl, ItemClass::ControlGroup, &control, WidgetNavigationPanel, GroupLookup(control));
    if (!group)
        return false;
    group->actionFlag = 1;
    group->item->focusCallback = OnItemFocus;
    if (control.type == ControlType::Submenu || control.type == ControlType::StaticLink) {
        if (!AppendNode(group, EngineControl, ItemClass::None, &control, WidgetStateImage, LookupSubmenuArrow))
            return false;
        group->lookupId = LookupSubmenuGroup;
    }

    PAGE_NODE* prompt =
        AppendNode(group, EngineControl, ItemClass::ControlPrompt, &control, WidgetStaticText, LookupPlainText);
    if (!prompt)
        return false;
    prompt->valueKind = ItemValueKind::ITEM_VALUE_TEXT;
    prompt->layoutKind = LayoutKind::TextLimits;
    SetPromptLookup(prompt, control);
    const bool separator = control.type == ControlType::Text && IsSeparatorText(control);
    if (separator) {
        prompt->widgetType = WidgetShapeItem;
        prompt->lookupId = LookupSeparatorLine;
    }
    if (prompt->lookupId == LookupTextPrompt && !HasSecondText(control))
        prompt->lookupId = LookupLoneTextPrompt;
    if (formId == InformationFormId) {
        if (HasSubtitleOp(control))
            prompt->lookupId = LookupInfoSubtitle;
        else if (control.type == ControlType::Text && !separator)
            prompt->lookupId = LookupInfoText;
    }
    if (HasReadouts(control, formId) && !AddReadouts(group, prompt, control, shownOn ? shownOn : formId))
        return false;

    // An action is its prompt's button alone, as a link is: a value beside it would cover the button, so the
    // action's refresh counts on the prompt.
    if (control.type == ControlType::Action) {
        SetRefresh(prompt->item, control, formId);
        return true;
    }
    if (HasSubtitleOp(control) || separator || control.type == ControlType::Submenu ||
        control.type == ControlType::StaticLink || control.type == ControlType::Password)
        return true;
    PAGE_NODE* value = AppendNode(group, EngineControl, ItemClass::ControlValue, &control, WidgetNone, 0);
    if (!value)
        return false;
    MapControlToNode(value, control);
    SetRefresh(value->item, control, formId);
    if (formId == InformationFormId && control.type == ControlType::Text)
        value->lookupId = LookupInfoValue;
    return true;
}

namespace {

// The first form of that form set is shown only where an entry asks for that very page, which no entry here does.
bool IsExcludedPage(const SETUP_PAGE_RECORD& page)
{
    if (page.formId != 1)
        return false;
    bool found = false;
    const EFI_GUID guid = PageFormSetGuid(page, &found);
    return found && guid == EXCLUDED_FORMSET_GUID;
}

void BuildFormPage(SETUP_PAGE_RECORD* record, uint16_t pageIndex, uint16_t rootIndex)
{
    PAGE_NODE* container = FormPageContainer();
    if (!container)
        return;
    PAGE_NODE* page = NewNode(ItemOrigin::EngineControl, ItemClass::PageFrame, record);
    if (!page)
        return;
    if (!FormPages.Append({page, pageIndex, false, 0, 0})) {
        FreeItemTree(page);
        return;
    }
    page->widgetType = WidgetPageContainer;
    page->lookupId = LookupFormPage;
    page->actionFlag = 1;
    page->item->pageIndex = pageIndex;
    page->item->formId = record->formId;
    AppendChildNode(container, page);
    if (!AppendNode(page, ItemOrigin::LayoutRow, ItemClass::None, nullptr, WidgetStateImage, LookupFormPageDecoration))
        return;
    PAGE_NODE* list =
        AppendNode(page, ItemOrigin::EngineControl, ItemClass::ItemList, record, WidgetVerticalList, LookupItemList);
    if (!list)
        return;
    list->item->pageIndex = pageIndex;
    list->item->formId = record->formId;
    // An unfinished page is shown as far as it was built, in the widgets' own look.
    if (FillFormPageList(list, record, pageIndex, rootIndex))
        ApplyStyleTable(page, FormPageStyleTable);
}

bool NeedsParentLink(const SETUP_PAGE_RECORD& record, uint16_t rootIndex)
{
    return record.parentPageId != rootIndex && record.parentPageId != 0;
}

} // namespace

bool FillFormPageList(PAGE_NODE* list, SETUP_PAGE_RECORD* record, uint16_t pageIndex, uint16_t rootIndex)
{
    if (NeedsParentLink(*record, rootIndex)) {
        AddParentLink(list, record, pageIndex);
        if (!FirstChild(list))
            return false;
    }
    bool complete = true;
    ForEachPageControl(*record, [&](SETUP_CONTROL_RECORD& control) {
        // A control that stands for a list gets its groups each time the page opens.
        if (IsListControl(control))
            return true;
        complete = BuildControlGroup(list, control, record->formId);
        return complete;
    });
    return complete;
}

bool IsListControl(const SETUP_CONTROL_RECORD& control)
{
    return control.conditionOp && GetConditionTestValue(control, nullptr) == SpecialListTest;
}

bool RepointParentLink(PAGE_NODE* list, SETUP_PAGE_RECORD* record)
{
    PAGE_NODE* first = FirstChild(list);
    const bool needed = NeedsParentLink(*record, RootPageIndex);
    if (!first || first->lookupId != LookupParentLinkGroup)
        return !needed;
    PAGE_NODE* button = FindPageNode(first, LookupParentLinkButton);
    auto* link = button && button->HasItem() ? static_cast<LinkPayload*>(button->item->payload) : nullptr;
    if (!link)
        return false;
    link->page = record;
    return needed && link->parentPageIndex == record->parentPageId && link->formId == record->formId;
}

void BuildFormPageNodes(size_t first, size_t end)
{
    uint16_t rootIndex = 0;
    for (size_t i = first; i < end && i < SetupData.pages.size(); ++i) {
        SETUP_PAGE_RECORD* page = SetupData.pages[i];
        if (!IsLivePage(page) || IsExcludedPage(*page) || page->formId == NeverShownFormId)
            continue;
        if (page->formId == RootFormId) {
            rootIndex = static_cast<uint16_t>(i);
            continue;
        }
        if (BuiltFormPage(static_cast<uint16_t>(i)))
            continue;
        BuildFormPage(page, static_cast<uint16_t>(i), rootIndex ? rootIndex : RootPageIndex);
    }
}

void AddParentLink(PAGE_NODE* list, SETUP_PAGE_RECORD* page, uint16_t pageIndex)
{
    PAGE_NODE* group =
        AppendNode(list, ItemOrigin::LayoutRow, ItemClass::ControlGroup, nullptr, WidgetNavigationPanel, 0);
    if (!group)
        return;
    group->lookupId = LookupParentLinkGroup;
    if (!AppendNode(group, ItemOrigin::LayoutRow, ItemClass::None, nullptr, WidgetStateImage, LookupParentLinkArrow))
        return;
    auto* payload = static_cast<LinkPayload*>(AllocZeroedPool(sizeof(LinkPayload)));
    if (!payload)
        return;
    payload->base.value = OnFormLinkItem;
    payload->page = page;
    payload->pageIndex = pageIndex;
    payload->formId = page->formId;
    payload->parentPageIndex = page->parentPageId;
    PAGE_NODE* button = AppendNode(group, ItemOrigin::LayoutRow, ItemClass::FormPath, payload, WidgetTextButton,
                                   LookupParentLinkButton);
    if (!button) {
        FreePoolBuffer(payload);
        return;
    }
    button->valueKind = ItemValueKind::ITEM_VALUE_TEXT;
    button->actionFlag = 1;
    button->item->pageIndex = page->parentPageId;
    const WideString path = GetFormPathText(pageIndex);
    if (path) {
        const size_t bytes = (path.Length() + 1) * sizeof(char16_t);
        button->item->text = static_cast<char16_t*>(AllocCopiedPool(path.CStr(), bytes));
        button->item->textLength = button->item->text ? static_cast<uint32_t>(bytes) : 0;
    }
}

void SetItemVariant(PAGE_NODE* prompt, uint8_t variant)
{
    if (!prompt)
        return;
    if (prompt->lookupId == LookupOneOfPrompt)
        prompt->lookupId = LookupTimingOneOfPrompt + (variant < 4 ? variant : 4u);
    else if (prompt->lookupId == LookupPlainText)
        prompt->lookupId = LookupTimingPrompt + (variant < 4 ? variant : 4u);
}

CWidget* FindRememberedItemWidget(PAGE_NODE* page)
{
    const FormPage* record = RecordOf(page);
    PAGE_NODE* first = FirstChild(FindFirstItemList(page));
    if (!record || !first)
        return nullptr;
    if (first->lookupId == LookupParentLinkGroup)
        first = first->next;
    for (PAGE_NODE* group = first; group; group = group->next) {
        const SETUP_CONTROL_RECORD* control = group->HasItem() ? group->item->Control() : nullptr;
        if (!control || control->controlNumber != record->rememberedNumber ||
            control->controlKey != record->rememberedKey)
            continue;
        CWidget* frame = NodeFrame(group);
        return frame ? frame->FindNextFocusable(frame->GetFirstChild()) : nullptr;
    }
    return nullptr;
}

void OnItemFocus(PAGE_ITEM* item, void* event)
{
    if (!HasItem(item) || item->origin != ItemOrigin::EngineControl)
        return;
    const SETUP_CONTROL_RECORD* control = item->Control();
    WideString text;
    if (!event && control) {
        const EFI_STRING_ID help = control->questionOp ? GetHelpToken(control->questionOp) : control->help;
        if (help != NoString && help != 0)
            text = GetHiiString(control->handle, help);
        if (FormPage* record = RecordOf(CurrentFormPage)) {
            record->rememberedNumber = control->controlNumber;
            record->rememberedKey = control->controlKey;
        }
    }
    if (!text)
        text = WideString::Copy(u"");
    PAGE_NODE* help = FrameHelpNode();
    if (!text || !help || !help->HasItem() || !help->widget)
        return;
    const size_t bytes = (text.Length() + 1) * sizeof(char16_t);
    auto* copy = static_cast<char16_t*>(AllocCopiedPool(text.CStr(), bytes));
    if (!copy)
        return;
    help->widget->SetValueKind(ItemValueKind::ITEM_VALUE_TEXT);
    // The widget takes the block.
    help->widget->SetValue(copy, bytes);
}

void OnFormLinkItem(PAGE_ITEM* item, void*)
{
    const auto* link = HasItem(item) ? static_cast<const LinkPayload*>(item->payload) : nullptr;
    if (!link)
        return;
    TreeMapBack = 1;
    uint16_t target = link->parentPageIndex;
    if (TreeMapMode && TreeMapDepth == 1) {
        // The first page opened from the tree map leads back to it.
        const SETUP_PAGE_RECORD* favourites = FindControlByKey(FavoritesFormId);
        for (size_t i = 0; favourites && i < SetupData.pages.size(); ++i) {
            if (SetupData.pages[i] == favourites)
                target = static_cast<uint16_t>(i);
        }
    }
    SelectFormPage(target);
}

PAGE_NODE* BuiltFormPage(uint16_t pageIndex)
{
    for (const FormPage& record : FormPages) {
        if (record.pageIndex == pageIndex && !record.removed)
            return record.node;
    }
    return nullptr;
}

uint16_t FormPageIndex(const PAGE_NODE* page)
{
    const FormPage* record = RecordOf(page);
    return record ? record->pageIndex : NoPage;
}

void ForgetFormPages()
{
    FormPages.Reset();
}

void MarkFormPageRemoved(uint16_t pageIndex)
{
    for (FormPage& record : FormPages) {
        if (record.pageIndex == pageIndex)
            record.removed = true;
    }
}

bool IsFormPageRemoved(const PAGE_NODE* page)
{
    const FormPage* record = RecordOf(page);
    return record && record->removed;
}
