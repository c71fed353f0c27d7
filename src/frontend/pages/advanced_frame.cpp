#include "frontend/pages/advanced_frame.h"

#include "common/debug.h"
#include "engine/forms/callbacks.h"
#include "engine/forms/conditions.h"
#include "engine/forms/form_set_parser.h"
#include "engine/forms/ifr_fields.h"
#include "engine/forms/setup_model.h"
#include "engine/forms/variable_commit.h"
#include "engine/hooks.h"
#include "engine/setup_data.h"
#include "engine/setup_entry.h"
#include "engine/text/strings.h"
#include "engine/variables/defaults.h"
#include "engine/variables/variable_cache.h"
#include "frontend/backdrop_page.h"
#include "frontend/confirm_actions.h"
#include "frontend/control_binding.h"
#include "frontend/graphical_setup.h"
#include "frontend/hot_keys.h"
#include "frontend/page_display.h"
#include "frontend/special_controls.h"
#include "frontend/style_list.h"
#include "frontend/theme.h"
#include "frontend/widget_events.h"
#include "generated/string_ids.h"
#include "toolkit/application.h"
#include "toolkit/compositor.h"
#include "toolkit/widgets/setup_item_widget.h"

PAGE_NODE* AdvancedFrameRoot;
EFI_FORM_ID ShownFormId;

namespace {

constexpr EFI_FORM_ID RootFormId = 10001;
constexpr EFI_FORM_ID StartFormId = 10004;

enum FrameLookup : uint32_t {
    LookupFrame = 0x7000,
    LookupTitle = 0x7001,
    LookupMode = 0x7002,
    LookupTabBar = 0x7003,
    LookupTab = 0x7004,
    LookupPageArea = 0x7005,
    LookupHelp = 0x7006,
    LookupSidePanel = 0x7007,
    LookupSideTitle = 0x7008,
    LookupKeyHints = 0x7009,
    LookupHeader = 0x700A,
    LookupFooter = 0x700B,
    LookupFormPage = 0x7010,
    LookupFormPath = 0x7011,
    LookupItemList = 0x7012,
};

enum FrameRow : uint32_t {
    RowFrame = 1,
    RowHeader,
    RowTitle,
    RowMode,
    RowTabBar,
    RowPageArea,
    RowHelp,
    RowSidePanel,
    RowSideTitle,
    RowFooter,
    RowKeyHints,
};

using Attr = LayoutAttr;
using namespace Theme;

constexpr PAGE_LAYOUT_ROW FrameRows[] = {
    // The frame answers the keys that its pages leave, Esc and the hot keys among them.
    {nullptr, 0, ItemValueKind::ITEM_VALUE_NONE, WidgetPageContainer, 0, RowFrame, LookupFrame},
    {nullptr, 0, ItemValueKind::ITEM_VALUE_NONE, WidgetPageContainer, RowFrame, RowHeader, LookupHeader},
    {nullptr, Str::FrameTitle, ItemValueKind::ITEM_VALUE_TEXT, WidgetStaticText, RowHeader, RowTitle, LookupTitle},
    {nullptr, Str::FrameMode, ItemValueKind::ITEM_VALUE_TEXT, WidgetStaticText, RowHeader, RowMode, LookupMode},
    {nullptr, 0, ItemValueKind::ITEM_VALUE_NONE, WidgetHorizontalList, RowFrame, RowTabBar, LookupTabBar},
    {nullptr, 0, ItemValueKind::ITEM_VALUE_NONE, WidgetPageContainer, RowFrame, RowPageArea, LookupPageArea},
    {nullptr, Str::FrameHelp, ItemValueKind::ITEM_VALUE_TEXT, WidgetStaticText, RowFrame, RowHelp, LookupHelp},
    {nullptr, 0, ItemValueKind::ITEM_VALUE_NONE, WidgetPageContainer, RowFrame, RowSidePanel, LookupSidePanel},
    {nullptr, Str::HardwareMonitorTitle, ItemValueKind::ITEM_VALUE_TEXT, WidgetStaticText, RowSidePanel, RowSideTitle,
     LookupSideTitle},
    {nullptr, 0, ItemValueKind::ITEM_VALUE_NONE, WidgetPageContainer, RowFrame, RowFooter, LookupFooter},
    {nullptr, Str::FrameKeyHints, ItemValueKind::ITEM_VALUE_TEXT, WidgetStaticText, RowFooter, RowKeyHints,
     LookupKeyHints},
};

constexpr int32_t PageTop = HeaderHeight + TabBarHeight;
constexpr int32_t MainWidth = DesignWidth - SidePanelWidth;
constexpr int32_t PageHeight = DesignHeight - PageTop - HelpHeight - FooterHeight - 2 * PageInset;
constexpr int32_t RowWidth = MainWidth - 2 * PageInset;
constexpr int32_t ValueX = RowWidth - ValueWidth - PageInset;

constexpr STYLE_TABLE_ROW FrameStyles[] = {
    StyleRow(LookupFrame, Attr::LAYOUT_ATTR_X, 0),
    StyleRow(LookupFrame, Attr::LAYOUT_ATTR_Y, 0),
    StyleRow(LookupFrame, Attr::LAYOUT_ATTR_WIDTH, DesignWidth),
    StyleRow(LookupFrame, Attr::LAYOUT_ATTR_HEIGHT, DesignHeight),
    StyleRow(LookupFrame, Attr::LAYOUT_ATTR_BACKGROUND_COLOR, Background),
    StyleRow(LookupFrame, Attr::LAYOUT_ATTR_PAGE_TIMER, 1u),
    StyleEnd(LookupFrame),

    StyleRow(LookupHeader, Attr::LAYOUT_ATTR_WIDTH, DesignWidth),
    StyleRow(LookupHeader, Attr::LAYOUT_ATTR_HEIGHT, HeaderHeight),
    StyleRow(LookupHeader, Attr::LAYOUT_ATTR_BACKGROUND_COLOR, Panel),
    StyleEnd(LookupHeader),
    StyleRow(LookupTitle, Attr::LAYOUT_ATTR_X, 24),
    StyleRow(LookupTitle, Attr::LAYOUT_ATTR_Y, 12),
    StyleRow(LookupTitle, Attr::LAYOUT_ATTR_WIDTH, 200),
    StyleRow(LookupTitle, Attr::LAYOUT_ATTR_HEIGHT, 36),
    StyleRow(LookupTitle, Attr::LAYOUT_ATTR_FONT_SIZE, TitleSize + 4),
    StyleRow(LookupTitle, Attr::LAYOUT_ATTR_FOREGROUND_COLOR, Text),
    StyleEnd(LookupTitle),
    StyleRow(LookupMode, Attr::LAYOUT_ATTR_X, 200),
    StyleRow(LookupMode, Attr::LAYOUT_ATTR_Y, 16),
    StyleRow(LookupMode, Attr::LAYOUT_ATTR_WIDTH, 240),
    StyleRow(LookupMode, Attr::LAYOUT_ATTR_HEIGHT, 32),
    StyleRow(LookupMode, Attr::LAYOUT_ATTR_FONT_SIZE, TextSize),
    StyleRow(LookupMode, Attr::LAYOUT_ATTR_FOREGROUND_COLOR, Dim),
    StyleEnd(LookupMode),

    StyleRow(LookupTabBar, Attr::LAYOUT_ATTR_Y, HeaderHeight),
    StyleRow(LookupTabBar, Attr::LAYOUT_ATTR_WIDTH, MainWidth),
    StyleRow(LookupTabBar, Attr::LAYOUT_ATTR_HEIGHT, TabBarHeight),
    StyleRow(LookupTabBar, Attr::LAYOUT_ATTR_BACKGROUND_COLOR, Panel),
    StyleRow(LookupTabBar, Attr::LAYOUT_ATTR_PARAMETER_1 + 6, 8u),
    StyleEnd(LookupTabBar),
    StyleRow(LookupTab, Attr::LAYOUT_ATTR_WIDTH, TabWidth),
    StyleRow(LookupTab, Attr::LAYOUT_ATTR_HEIGHT, TabBarHeight),
    StyleRow(LookupTab, Attr::LAYOUT_ATTR_FONT_SIZE, TextSize),
    StyleRow(LookupTab, Attr::LAYOUT_ATTR_ALIGNMENT, 1u),
    StyleRow(LookupTab, Attr::LAYOUT_ATTR_FOREGROUND_COLOR, Dim),
    StyleRow(LookupTab, Attr::LAYOUT_ATTR_TEXT_FOCUSED, Text),
    StyleRow(LookupTab, Attr::LAYOUT_ATTR_TEXT_HOVERED, Text),
    StyleRow(LookupTab, Attr::LAYOUT_ATTR_BACKGROUND_COLOR, Panel),
    StyleRow(LookupTab, Attr::LAYOUT_ATTR_BACKGROUND_FOCUSED, Raised),
    StyleRow(LookupTab, Attr::LAYOUT_ATTR_BACKGROUND_HOVERED, Raised),
    StyleRow(LookupTab, Attr::LAYOUT_ATTR_BACKGROUND_HOVERED_FOCUSED, Raised),
    StyleEnd(LookupTab),

    StyleRow(LookupPageArea, Attr::LAYOUT_ATTR_Y, PageTop),
    StyleRow(LookupPageArea, Attr::LAYOUT_ATTR_WIDTH, MainWidth),
    StyleRow(LookupPageArea, Attr::LAYOUT_ATTR_HEIGHT, PageHeight + PageInset),
    StyleRow(LookupPageArea, Attr::LAYOUT_ATTR_BACKGROUND_COLOR, Background),
    StyleEnd(LookupPageArea),
    StyleRow(LookupFormPage, Attr::LAYOUT_ATTR_WIDTH, MainWidth),
    StyleRow(LookupFormPage, Attr::LAYOUT_ATTR_HEIGHT, PageHeight + PageInset),
    StyleRow(LookupFormPage, Attr::LAYOUT_ATTR_BACKGROUND_COLOR, Background),
    StyleEnd(LookupFormPage),
    StyleRow(LookupFormPath, Attr::LAYOUT_ATTR_X, 24),
    StyleRow(LookupFormPath, Attr::LAYOUT_ATTR_Y, 8),
    StyleRow(LookupFormPath, Attr::LAYOUT_ATTR_WIDTH, RowWidth),
    StyleRow(LookupFormPath, Attr::LAYOUT_ATTR_HEIGHT, 24),
    StyleRow(LookupFormPath, Attr::LAYOUT_ATTR_FONT_SIZE, LabelSize),
    StyleRow(LookupFormPath, Attr::LAYOUT_ATTR_FOREGROUND_COLOR, Dim),
    StyleEnd(LookupFormPath),
    StyleRow(LookupItemList, Attr::LAYOUT_ATTR_X, PageInset),
    StyleRow(LookupItemList, Attr::LAYOUT_ATTR_Y, 40),
    StyleRow(LookupItemList, Attr::LAYOUT_ATTR_WIDTH, RowWidth),
    StyleRow(LookupItemList, Attr::LAYOUT_ATTR_HEIGHT, PageHeight - 40 + PageInset),
    StyleEnd(LookupItemList),

    StyleRow(LookupHelp, Attr::LAYOUT_ATTR_X, PageInset),
    StyleRow(LookupHelp, Attr::LAYOUT_ATTR_Y, DesignHeight - FooterHeight - HelpHeight - PageInset),
    StyleRow(LookupHelp, Attr::LAYOUT_ATTR_WIDTH, RowWidth),
    StyleRow(LookupHelp, Attr::LAYOUT_ATTR_HEIGHT, HelpHeight),
    StyleRow(LookupHelp, Attr::LAYOUT_ATTR_FONT_SIZE, LabelSize),
    StyleRow(LookupHelp, Attr::LAYOUT_ATTR_FOREGROUND_COLOR, Dim),
    StyleRow(LookupHelp, Attr::LAYOUT_ATTR_BACKGROUND_COLOR, Panel),
    StyleRow(LookupHelp, Attr::LAYOUT_ATTR_VERTICAL_ALIGNMENT, 0u),
    StyleEnd(LookupHelp),

    StyleRow(LookupSidePanel, Attr::LAYOUT_ATTR_X, MainWidth),
    StyleRow(LookupSidePanel, Attr::LAYOUT_ATTR_Y, HeaderHeight),
    StyleRow(LookupSidePanel, Attr::LAYOUT_ATTR_WIDTH, SidePanelWidth),
    StyleRow(LookupSidePanel, Attr::LAYOUT_ATTR_HEIGHT, DesignHeight - HeaderHeight - FooterHeight),
    StyleRow(LookupSidePanel, Attr::LAYOUT_ATTR_BACKGROUND_COLOR, Panel),
    StyleEnd(LookupSidePanel),
    StyleRow(LookupSideTitle, Attr::LAYOUT_ATTR_X, 24),
    StyleRow(LookupSideTitle, Attr::LAYOUT_ATTR_Y, 12),
    StyleRow(LookupSideTitle, Attr::LAYOUT_ATTR_WIDTH, 200),
    StyleRow(LookupSideTitle, Attr::LAYOUT_ATTR_HEIGHT, 24),
    StyleRow(LookupSideTitle, Attr::LAYOUT_ATTR_FONT_SIZE, TextSize),
    StyleRow(LookupSideTitle, Attr::LAYOUT_ATTR_FOREGROUND_COLOR, Accent),
    StyleEnd(LookupSideTitle),

    StyleRow(LookupFooter, Attr::LAYOUT_ATTR_Y, DesignHeight - FooterHeight),
    StyleRow(LookupFooter, Attr::LAYOUT_ATTR_WIDTH, DesignWidth),
    StyleRow(LookupFooter, Attr::LAYOUT_ATTR_HEIGHT, FooterHeight),
    StyleRow(LookupFooter, Attr::LAYOUT_ATTR_BACKGROUND_COLOR, Panel),
    StyleEnd(LookupFooter),
    StyleRow(LookupKeyHints, Attr::LAYOUT_ATTR_X, 24),
    StyleRow(LookupKeyHints, Attr::LAYOUT_ATTR_WIDTH, DesignWidth - 48),
    StyleRow(LookupKeyHints, Attr::LAYOUT_ATTR_HEIGHT, FooterHeight),
    StyleRow(LookupKeyHints, Attr::LAYOUT_ATTR_FONT_SIZE, SmallSize),
    StyleRow(LookupKeyHints, Attr::LAYOUT_ATTR_FOREGROUND_COLOR, Dim),
    StyleEnd(LookupKeyHints),

    // The rows of the form pages: a prompt at the left, the value at the right.
    StyleRow(LookupControlGroup, Attr::LAYOUT_ATTR_WIDTH, RowWidth),
    StyleRow(LookupControlGroup, Attr::LAYOUT_ATTR_HEIGHT, RowHeight),
    StyleRow(LookupControlGroup, Attr::LAYOUT_ATTR_BACKGROUND_COLOR, Background),
    StyleEnd(LookupControlGroup),
    StyleRow(LookupPlainText, Attr::LAYOUT_ATTR_X, PageInset),
    StyleRow(LookupPlainText, Attr::LAYOUT_ATTR_WIDTH, ValueX - 2 * PageInset),
    StyleRow(LookupPlainText, Attr::LAYOUT_ATTR_HEIGHT, RowHeight),
    StyleRow(LookupPlainText, Attr::LAYOUT_ATTR_FONT_SIZE, TextSize),
    StyleRow(LookupPlainText, Attr::LAYOUT_ATTR_FOREGROUND_COLOR, Text),
    StyleRow(LookupPlainText, Attr::LAYOUT_ATTR_TEXT_DISABLED, Disabled),
    StyleEnd(LookupPlainText),
    StyleRow(LookupOneOfPrompt, Attr::LAYOUT_ATTR_X, PageInset),
    StyleRow(LookupOneOfPrompt, Attr::LAYOUT_ATTR_WIDTH, ValueX - 2 * PageInset),
    StyleRow(LookupOneOfPrompt, Attr::LAYOUT_ATTR_HEIGHT, RowHeight),
    StyleRow(LookupOneOfPrompt, Attr::LAYOUT_ATTR_FONT_SIZE, TextSize),
    StyleRow(LookupOneOfPrompt, Attr::LAYOUT_ATTR_FOREGROUND_COLOR, Text),
    StyleRow(LookupOneOfPrompt, Attr::LAYOUT_ATTR_TEXT_DISABLED, Disabled),
    StyleEnd(LookupOneOfPrompt),
    StyleRow(LookupCheckBoxPrompt, Attr::LAYOUT_ATTR_X, PageInset),
    StyleRow(LookupCheckBoxPrompt, Attr::LAYOUT_ATTR_WIDTH, ValueX - 2 * PageInset),
    StyleRow(LookupCheckBoxPrompt, Attr::LAYOUT_ATTR_HEIGHT, RowHeight),
    StyleRow(LookupCheckBoxPrompt, Attr::LAYOUT_ATTR_FONT_SIZE, TextSize),
    StyleRow(LookupCheckBoxPrompt, Attr::LAYOUT_ATTR_FOREGROUND_COLOR, Text),
    StyleRow(LookupCheckBoxPrompt, Attr::LAYOUT_ATTR_TEXT_DISABLED, Disabled),
    StyleEnd(LookupCheckBoxPrompt),
    StyleRow(LookupTextPrompt, Attr::LAYOUT_ATTR_X, PageInset),
    StyleRow(LookupTextPrompt, Attr::LAYOUT_ATTR_WIDTH, ValueX - 2 * PageInset),
    StyleRow(LookupTextPrompt, Attr::LAYOUT_ATTR_HEIGHT, RowHeight),
    StyleRow(LookupTextPrompt, Attr::LAYOUT_ATTR_FONT_SIZE, TextSize),
    StyleRow(LookupTextPrompt, Attr::LAYOUT_ATTR_FOREGROUND_COLOR, Text),
    // Texts are read-only, which greys them; they read as plain information.
    StyleRow(LookupTextPrompt, Attr::LAYOUT_ATTR_TEXT_DISABLED, Text),
    StyleEnd(LookupTextPrompt),
    StyleRow(LookupSubtitle, Attr::LAYOUT_ATTR_X, PageInset),
    StyleRow(LookupSubtitle, Attr::LAYOUT_ATTR_WIDTH, RowWidth - 2 * PageInset),
    StyleRow(LookupSubtitle, Attr::LAYOUT_ATTR_HEIGHT, RowHeight),
    StyleRow(LookupSubtitle, Attr::LAYOUT_ATTR_FONT_SIZE, TextSize),
    StyleRow(LookupSubtitle, Attr::LAYOUT_ATTR_FOREGROUND_COLOR, Accent),
    StyleEnd(LookupSubtitle),
    StyleRow(LookupLink, Attr::LAYOUT_ATTR_X, PageInset),
    StyleRow(LookupLink, Attr::LAYOUT_ATTR_WIDTH, RowWidth - 2 * PageInset),
    StyleRow(LookupLink, Attr::LAYOUT_ATTR_HEIGHT, RowHeight),
    StyleRow(LookupLink, Attr::LAYOUT_ATTR_FONT_SIZE, TextSize),
    StyleRow(LookupLink, Attr::LAYOUT_ATTR_FOREGROUND_COLOR, Text),
    StyleRow(LookupLink, Attr::LAYOUT_ATTR_TEXT_FOCUSED, Text),
    StyleRow(LookupLink, Attr::LAYOUT_ATTR_BACKGROUND_COLOR, Background),
    StyleRow(LookupLink, Attr::LAYOUT_ATTR_BACKGROUND_FOCUSED, Raised),
    StyleRow(LookupLink, Attr::LAYOUT_ATTR_BACKGROUND_HOVERED, Raised),
    StyleRow(LookupLink, Attr::LAYOUT_ATTR_BACKGROUND_HOVERED_FOCUSED, Raised),
    StyleEnd(LookupLink),
    StyleRow(LookupTextValue, Attr::LAYOUT_ATTR_X, ValueX),
    StyleRow(LookupTextValue, Attr::LAYOUT_ATTR_WIDTH, ValueWidth),
    StyleRow(LookupTextValue, Attr::LAYOUT_ATTR_HEIGHT, RowHeight),
    StyleRow(LookupTextValue, Attr::LAYOUT_ATTR_FONT_SIZE, TextSize),
    StyleRow(LookupTextValue, Attr::LAYOUT_ATTR_FOREGROUND_COLOR, Dim),
    StyleRow(LookupTextValue, Attr::LAYOUT_ATTR_TEXT_DISABLED, Dim),
    StyleEnd(LookupTextValue),
    StyleRow(LookupOneOfValue, Attr::LAYOUT_ATTR_X, ValueX),
    StyleRow(LookupOneOfValue, Attr::LAYOUT_ATTR_Y, 5),
    StyleRow(LookupOneOfValue, Attr::LAYOUT_ATTR_WIDTH, ValueWidth),
    StyleRow(LookupOneOfValue, Attr::LAYOUT_ATTR_HEIGHT, 30),
    StyleRow(LookupOneOfValue, Attr::LAYOUT_ATTR_FONT_SIZE, TextSize),
    StyleEnd(LookupOneOfValue),
    StyleRow(LookupCheckBoxValue, Attr::LAYOUT_ATTR_X, ValueX),
    StyleRow(LookupCheckBoxValue, Attr::LAYOUT_ATTR_Y, 5),
    StyleRow(LookupCheckBoxValue, Attr::LAYOUT_ATTR_WIDTH, 112),
    StyleRow(LookupCheckBoxValue, Attr::LAYOUT_ATTR_HEIGHT, 30),
    StyleRow(LookupCheckBoxValue, Attr::LAYOUT_ATTR_FONT_SIZE, LabelSize),
    StyleEnd(LookupCheckBoxValue),
    StyleRow(LookupEditValue, Attr::LAYOUT_ATTR_X, ValueX),
    StyleRow(LookupEditValue, Attr::LAYOUT_ATTR_Y, 5),
    StyleRow(LookupEditValue, Attr::LAYOUT_ATTR_WIDTH, ValueWidth),
    StyleRow(LookupEditValue, Attr::LAYOUT_ATTR_HEIGHT, 30),
    StyleRow(LookupEditValue, Attr::LAYOUT_ATTR_FONT_SIZE, TextSize),
    StyleEnd(LookupEditValue),
    StyleRow(LookupPasswordValue, Attr::LAYOUT_ATTR_X, ValueX),
    StyleRow(LookupPasswordValue, Attr::LAYOUT_ATTR_Y, 5),
    StyleRow(LookupPasswordValue, Attr::LAYOUT_ATTR_WIDTH, ValueWidth),
    StyleRow(LookupPasswordValue, Attr::LAYOUT_ATTR_HEIGHT, 30),
    StyleRow(LookupPasswordValue, Attr::LAYOUT_ATTR_FONT_SIZE, TextSize),
    StyleEnd(LookupPasswordValue),
    StyleRow(LookupDateValue, Attr::LAYOUT_ATTR_X, ValueX),
    StyleRow(LookupDateValue, Attr::LAYOUT_ATTR_WIDTH, ValueWidth),
    StyleRow(LookupDateValue, Attr::LAYOUT_ATTR_HEIGHT, RowHeight),
    StyleRow(LookupDateValue, Attr::LAYOUT_ATTR_FONT_SIZE, TextSize),
    StyleEnd(LookupDateValue),
    StyleRow(LookupTimeValue, Attr::LAYOUT_ATTR_X, ValueX),
    StyleRow(LookupTimeValue, Attr::LAYOUT_ATTR_WIDTH, ValueWidth),
    StyleRow(LookupTimeValue, Attr::LAYOUT_ATTR_HEIGHT, RowHeight),
    StyleRow(LookupTimeValue, Attr::LAYOUT_ATTR_FONT_SIZE, TextSize),
    StyleEnd(LookupTimeValue),
    StyleEnd(0),
};

BuiltPage Frame;
PAGE_NODE* HelpNode;
PAGE_NODE* TabBar;
PAGE_NODE* PageArea;
uint16_t RootPageIndex;

struct TabPayload {
    LAYOUT_ITEM_PAYLOAD base;
    uint16_t pageIndex;
    uint16_t targetPage;
};

// One node per engine page that was built; the nodes live as long as the driver.
struct FormPage {
    uint16_t pageIndex;
    PAGE_NODE* node;
};
Vector<FormPage> FormPages;

void ShowFormPage(PAGE_NODE* page);
void SetItemText(PAGE_ITEM* item, const WideString& text);

// The help area follows the control that has the focus.
void OnItemFocus(PAGE_ITEM* group, void*)
{
    const SETUP_CONTROL_RECORD* control = group ? group->Control() : nullptr;
    if (!control || !HelpNode || !HelpNode->HasItem())
        return;
    const EFI_STRING_ID help = control->questionOp ? GetHelpToken(control->questionOp) : control->help;
    WideString text = help ? GetHiiString(control->handle, help) : WideString{};
    if (!text)
        text = WideString::Copy(u" ");
    SetItemText(HelpNode->item, text);
    if (auto* payload = HelpNode->item->Layout())
        payload->stringId = 0;
    HelpNode->Raise(DirtyText);
    SyncPageWidgets(HelpNode);
}

void SetItemText(PAGE_ITEM* item, const WideString& text)
{
    if (!text)
        return;
    const size_t bytes = (text.Length() + 1) * sizeof(char16_t);
    FreePoolBuffer(item->text);
    item->text = static_cast<char16_t*>(AllocCopiedPool(text.CStr(), bytes));
    item->textLength = item->text ? static_cast<uint32_t>(bytes) : 0;
}

PAGE_NODE* NewFrameNode(PAGE_NODE* parent, ItemClass classCode, uint32_t type, uint32_t lookup, void* payload)
{
    PAGE_NODE* node = NewNode(ItemOrigin::LayoutRow, classCode, payload);
    if (!node) {
        FreePoolBuffer(payload);
        return nullptr;
    }
    node->widgetType = type;
    node->lookupId = lookup;
    AppendChildNode(parent, node);
    return node;
}

PAGE_NODE* BuildFormPage(uint16_t pageIndex)
{
    SETUP_PAGE_RECORD* record = nullptr;
    if (!PageArea || EFI_ERROR(GetPageRecord(pageIndex, &record)) || !IsLivePage(record))
        return nullptr;
    PAGE_NODE* page = NewNode(ItemOrigin::EngineControl, ItemClass::PageFrame, record);
    if (!page)
        return nullptr;
    page->widgetType = WidgetPageContainer;
    page->lookupId = LookupFormPage;
    page->actionFlag = 1;
    page->item->pageIndex = pageIndex;
    page->item->formId = record->formId;
    AppendChildNode(PageArea, page);
    // The path of the page, as text of its own.
    auto* path = static_cast<LAYOUT_ITEM_PAYLOAD*>(AllocZeroedPool(sizeof(LAYOUT_ITEM_PAYLOAD)));
    PAGE_NODE* pathNode = NewFrameNode(page, ItemClass::PlainText, WidgetStaticText, LookupFormPath, path);
    if (pathNode) {
        pathNode->valueKind = ItemValueKind::ITEM_VALUE_TEXT;
        SetItemText(pathNode->item, GetFormPathText(pageIndex));
        pathNode->item->classCode = ItemClass::PlainText;
    }
    PAGE_NODE* list = NewNode(ItemOrigin::EngineControl, ItemClass::ItemList, record);
    if (!list)
        return page;
    list->widgetType = WidgetVerticalList;
    list->lookupId = LookupItemList;
    AppendChildNode(page, list);
    ForEachPageControl(*record, [&](SETUP_CONTROL_RECORD& control) {
        if (MapControl(control).widgetType == WidgetNone && control.type != ControlType::Submenu &&
            control.type != ControlType::Subtitle)
            return true;
        // A control that stands for a list gets its groups each time the page opens.
        if (control.conditionOp && GetConditionTestValue(control, nullptr) == 0xFFFF)
            return true;
        if (!BuildControlNodes(list, &control))
            return false;
        // The group just appended is the list's last child.
        PAGE_NODE* group = list->child;
        while (group && group->next)
            group = group->next;
        if (group && group->HasItem())
            group->item->focusCallback = OnItemFocus;
        return true;
    });
    ApplyStyleTable(page, FrameStyles);
    // A page that cannot be remembered is built again when it is asked for next.
    if (!FormPages.Append({pageIndex, page}))
        return page;
    return page;
}

void OnTabSelect(PAGE_ITEM* item)
{
    auto* payload = static_cast<TabPayload*>(item->payload);
    if (!payload)
        return;
    SelectFormPage(payload->targetPage);
    CurrentItem = item;
}

bool IsTabPage(const SETUP_PAGE_RECORD& page)
{
    return page.handle && page.formId != RootFormId && (page.parentPageId == 0 || page.parentPageId == RootPageIndex) &&
           !(page.flags & PageTopLevel);
}

void BuildTabBar()
{
    for (size_t i = 0; i < SetupData.pages.size(); ++i) {
        const SETUP_PAGE_RECORD* page = SetupData.pages[i];
        if (page && page->handle && page->formId == RootFormId)
            RootPageIndex = static_cast<uint16_t>(i);
    }
    for (size_t i = 0; i < SetupData.pages.size(); ++i) {
        const SETUP_PAGE_RECORD* page = SetupData.pages[i];
        if (!page || !IsTabPage(*page))
            continue;
        auto* payload = static_cast<TabPayload*>(AllocZeroedPool(sizeof(TabPayload)));
        if (!payload)
            return;
        payload->base.value = [](PAGE_ITEM* tab, void*) { OnTabSelect(tab); };
        payload->base.action = OnTabSelect;
        payload->pageIndex = static_cast<uint16_t>(i);
        payload->targetPage = static_cast<uint16_t>(i);
        PAGE_NODE* tab = NewFrameNode(TabBar, ItemClass::TextButton, WidgetTextButton, LookupTab, payload);
        if (!tab)
            return;
        SetItemText(tab->item, GetHiiString(page->handle, page->title));
        tab->valueKind = ItemValueKind::ITEM_VALUE_TEXT;
        tab->actionFlag = 1;
    }
    ApplyStyleTable(TabBar, FrameStyles);
}

void ShowFormPage(PAGE_NODE* page)
{
    for (const FormPage& other : FormPages) {
        if (CWidget* frame = NodeFrame(other.node))
            frame->SetVisible(other.node == page);
    }
    CurrentFormPage = page;
    ShownFormId = page->item->formId;
    CurrentPageIndex = page->item->pageIndex;
    if (!NodeFrame(page)) {
        CreatePageWidgets(page);
        BindPageWidgets(page, BindMode::Bind);
        BindPageWidgets(page, BindMode::SyncValues);
    }
    MarkPageForRefresh(page);
    PageSwitched = true;
    SyncPageWidgets(AdvancedFrameRoot);
    PageSwitched = false;
    if (CWidget* frame = NodeFrame(page)) {
        frame->SetVisible(true);
        frame->BringToFront();
        // The page that went away leaves its pixels behind unless the whole area is painted again.
        frame->Invalidate();
        if (CWidget* area = NodeFrame(PageArea))
            CCompositor::GetInstance()->AddDirtyRect(area);
        // The first row that takes the focus.
        if (CWidget* first = frame->FindNextFocusable(frame->GetFirstChild()))
            CApplication::GetInstance()->SetFocus(first);
    }
}

// Leaves setup: F10 commits every change first; the session resets when a saved value asks for it.
void LeaveSetup(bool save)
{
    if (save) {
        const EFI_STATUS status = SaveAllVariables();
        if (EFI_ERROR(status)) {
            PrintDebugMessage("Setup: the save was refused (%r); setup stays open\n", status);
            return;
        }
        // The save clears the engine's changed state; the saved values take effect after the reset.
        ResetAtExit = true;
    } else {
        // Nothing reaches storage without a save; the cache goes with the model at the end of the run.
        ResetRequired = false;
    }
    CApplication::GetInstance()->quit = true;
}

void OnHotKey()
{
    DispatchHotKey(CApplication::GetInstance()->lastKey);
}

void OnLeaveFormPage()
{
    if (!CurrentFormPage || !CurrentFormPage->HasItem())
        return;
    SETUP_PAGE_RECORD* record = static_cast<SETUP_PAGE_RECORD*>(CurrentFormPage->item->payload);
    if (record && record->parentPageId > 1 && record->parentPageId != RootPageIndex)
        SelectFormPage(record->parentPageId);
    else
        ConfirmExitWithoutSaving();
}

bool BuildFrame()
{
    Frame = BuildPageFromRows(FrameRows, ItemClass::FrameItem, FrameStyles);
    if (!Frame.nodes)
        return false;
    AdvancedFrameRoot = Frame.Root();
    AdvancedFrameRoot->item->classCode = ItemClass::FormPageItem;
    AdvancedFrameRoot->actionFlag = 1;
    for (size_t i = 0; i < Frame.count; ++i) {
        PAGE_NODE& node = Frame.nodes[i];
        if (node.valueKind == ItemValueKind::ITEM_VALUE_TEXT)
            node.item->classCode = ItemClass::PlainText;
        if (node.lookupId == LookupTabBar)
            TabBar = &node;
        if (node.lookupId == LookupPageArea)
            PageArea = &node;
        if (node.lookupId == LookupHelp)
            HelpNode = &node;
    }
    BuildTabBar();
    return true;
}

} // namespace

void SaveAndLeaveSetup()
{
    LeaveSetup(true);
}

PAGE_NODE* FindFormPage(uint16_t pageIndex)
{
    for (const FormPage& page : FormPages) {
        if (page.pageIndex == pageIndex)
            return page.node;
    }
    return BuildFormPage(pageIndex);
}

PAGE_NODE* FindBuiltFormPage(uint16_t pageIndex)
{
    for (const FormPage& page : FormPages) {
        if (page.pageIndex == pageIndex)
            return page.node;
    }
    return nullptr;
}

void ForgetFormPage(uint16_t pageIndex)
{
    for (size_t i = 0; i < FormPages.size(); ++i) {
        PAGE_NODE* node = FormPages[i].node;
        if (FormPages[i].pageIndex != pageIndex)
            continue;
        DetachPageWidgets(node);
        if (CurrentFormPage == node)
            CurrentFormPage = nullptr;
        if (node->parent)
            RemoveChildNode(node->parent, node);
        FreeItemTree(node);
        FormPages.RemoveIf([node](const FormPage& page) { return page.node == node; });
        return;
    }
}

const STYLE_TABLE_ROW* FormPageStyles()
{
    return FrameStyles;
}

void SelectFormPage(uint16_t pageIndex)
{
    PAGE_NODE* page = FindFormPage(pageIndex);
    if (!page) {
        PrintDebugMessage("Setup: page %d cannot be shown\n", pageIndex);
        return;
    }
    PrintDebugMessage("Setup: showing page %d, form %d\n", pageIndex, page->item->formId);
    RebuildDynamicItems(page, static_cast<SETUP_PAGE_RECORD*>(page->item->payload));
    if (PAGE_NODE* list = FindFirstItemList(page)) {
        for (PAGE_NODE* group = FirstChild(list); group; group = group->next) {
            if (group->HasItem() && group->item->classCode == ItemClass::ControlGroup && !group->item->focusCallback)
                group->item->focusCallback = OnItemFocus;
        }
    }
    CurrentItem = page->item;
    ShowFormPage(page);
}

void EnterAdvancedMode()
{
    ShowPageTree(&BackdropPage, nullptr);
    if (!AdvancedModeReady) {
        PrepareSetupEntry();
        if (EFI_ERROR(BuildSetupModel()))
            return;
        InvokeAllCallbacks(RequestFormOpen);
        // The working values come again from storage, with the standard defaults where a variable is missing.
        LoadDefaultVariables();
        if (EFI_ERROR(LoadVariableCache(StandardDefaults.get()))) {
            FreeOriginalVariables();
            return;
        }
        InvokeAllCallbacks(RequestRetrieve);
        FreeOriginalVariables();
        RunHook(HOOK_SETUP_ENTERED);
        TakeSessionEntryState();
        FormPages.Reset();
        if (!BuildFrame())
            return;
    }
    AdvancedModeReady = true;
    Pages.selectFormPage = SelectFormPage;
    Pages.leaveFormPage = OnLeaveFormPage;
    Pages.hotKey = OnHotKey;
    CurrentPageRoot = AdvancedFrameRoot;
    CurrentItem = AdvancedFrameRoot->item;
    ShowPageTree(AdvancedFrameRoot, nullptr);
    PrintDebugMessage("Setup: advanced mode shown\n");
    const SETUP_PAGE_RECORD* start = FindControlByKey(StartFormId);
    for (size_t i = 0; start && i < SetupData.pages.size(); ++i) {
        if (SetupData.pages[i] == start) {
            SelectFormPage(static_cast<uint16_t>(i));
            return;
        }
    }
    // Without the start form the first tab that has a page opens.
    for (size_t i = 0; i < SetupData.pages.size(); ++i) {
        if (SetupData.pages[i] && IsTabPage(*SetupData.pages[i]) && FindFormPage(static_cast<uint16_t>(i))) {
            SelectFormPage(static_cast<uint16_t>(i));
            return;
        }
    }
}
