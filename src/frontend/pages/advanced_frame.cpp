#include "frontend/pages/advanced_frame.h"

#include "common/debug.h"
#include "common/variables.h"
#include "common/vector.h"
#include "engine/forms/callbacks.h"
#include "engine/forms/form_set_parser.h"
#include "engine/forms/front_end_calls.h"
#include "engine/forms/setup_model.h"
#include "engine/forms/variable_commit.h"
#include "engine/hooks.h"
#include "engine/post/post_state.h"
#include "engine/setup_entry.h"
#include "engine/setup_hotkeys.h"
#include "engine/text/strings.h"
#include "engine/variables/defaults.h"
#include "engine/variables/variable_cache.h"
#include "frontend/backdrop_page.h"
#include "frontend/board_data/board_data.h"
#include "frontend/confirm_actions.h"
#include "frontend/control_binding.h"
#include "frontend/dialogs/change_log.h"
#include "frontend/dialogs/date_time_popup.h"
#include "frontend/dialogs/language_popup.h"
#include "frontend/fan/fan_page.h"
#include "frontend/favorites/favorite_list.h"
#include "frontend/favorites/favorites_page.h"
#include "frontend/graphical_setup.h"
#include "frontend/hot_keys.h"
#include "frontend/output_window/output_window_client.h"
#include "frontend/page_display.h"
#include "frontend/pages/form_pages.h"
#include "frontend/pages/frame_layout.h"
#include "frontend/pages/hardware_monitor.h"
#include "frontend/simple_mode/simple_mode_page.h"
#include "frontend/special_controls.h"
#include "frontend/theme.h"
#include "frontend/widget_events.h"
#include "generated/string_ids.h"
#include "toolkit/application.h"
#include "toolkit/compositor.h"
#include "toolkit/deferred_call.h"
#include "toolkit/desktop.h"
#include "toolkit/text_bubble.h"
#include "toolkit/widgets/page_container.h"
#include "toolkit/widgets/setup_item_widget.h"

#include <algorithm>
#include <cstring>

PAGE_NODE* AdvancedFrameRoot;
PAGE_NODE* FaqPopupRoot;
PAGE_NODE* PreviousFormPage;
EFI_FORM_ID StartFormId = StartFormIdDefault;
EFI_FORM_ID ShownFormId = StartFormIdDefault;
uint16_t RootPageIndex;
PAGE_ITEM* ModeSwitchItem;
PAGE_ITEM* LastTabItem;
uint8_t TreeMapMode;
uint8_t TreeMapDepth;
uint8_t TreeMapBack;
uint8_t TabFocusByProgram;
uint8_t HideFramePicture;

namespace {

constexpr EFI_GUID BoardItemControlGuid = "0024FD50-3BC1-436C-BDDD-2C92515C1285"_guid;
constexpr size_t BoardItemControlSize = 35;
constexpr size_t HideFramePictureByte = 9;
constexpr uint32_t WIDGET_EVENT_SHOW_FOCUSED = 0x900C;

// Own ids of the frame's rows.
enum FrameRow : uint32_t {
    RowRoot = 28672,
    RowBackground = 28673,
    RowTopBarLine = 28674,
    RowSidePanelLine = 28675,
    RowBrandMark = 28676,
    RowBottomBarLine = 28677,
    RowStatusLine = 28678,
    RowTopBar = 28679,
    RowClockHolder = 28680,
    RowClock = 28681,
    RowButtonRow = 28684,
    RowHotKeys = 28685,
    RowTitle = 28686,
    RowPinboard = 28687,
    RowMode = 28688,
    RowKeypad = 28689,
    RowLanguage = 28690,
    RowFanControl = 28691,
    RowPageArea = 28695,
    RowTabBar = 28696,
    RowTab = 28697,
    RowFormPages = 28698,
    RowHelpPanel = 28699,
    RowTabMarker = 28702,
    RowHelp = 28703,
    RowMonitorPanel = 28704,
    RowMonitorList = 28705,
    RowMonitorHeading = 28706,
    RowMonitorIcon = 28707,
    RowMonitorTitle = 28708,
    RowBottomBar = 28712,
    RowChangeLog = 28715,
    RowBottomSeparator = 28716,
    RowSimpleMode = 28717,
    RowFaq = 28718,
    RowFaqPopup = 28719,
    RowFaqShade = 28720,
    RowFaqPanel = 28721,
    RowFaqIcon = 28722,
    RowFaqText = 28723,
};

// A row of the frame's table: the layout row, the class of its item and the callback that the item calls.
struct FrameRowSpec {
    PAGE_LAYOUT_ROW row;
    ItemClass classCode;
    ItemDataAction callback;
};

void OnClockButton(PAGE_ITEM*, void*);

// Shows the board's on-screen input window, or hides it again.
void OnKeypadButton(PAGE_ITEM*, void*)
{
    const EFI_STATUS status = ToggleOutputWindowClient();
    PrintDebugMessage("Setup: output window toggled %a: %r\n", OutputWindowToggledOn ? "on" : "off", status);
}

using enum ItemValueKind;
using Row = PAGE_LAYOUT_ROW;

// In table order, parents before children; the order is also the order of drawing.
FrameRowSpec FrameTable[] = {
    {Row{nullptr, 0, ITEM_VALUE_NONE, WidgetPageContainer, 0, RowRoot, LookupFrameRoot}, ItemClass::FormPageItem,
     nullptr},
    {Row{nullptr, 0, ITEM_VALUE_NONE, WidgetPageContainer, RowRoot, RowBackground, LookupFrameBackground},
     ItemClass::None, nullptr},
    {Row{nullptr, 0, ITEM_VALUE_NONE, WidgetStateImage, RowRoot, RowTopBarLine, LookupTopBarLine}, ItemClass::None,
     nullptr},
    {Row{nullptr, 0, ITEM_VALUE_NONE, WidgetStateImage, RowRoot, RowSidePanelLine, LookupSidePanelLine},
     ItemClass::None, nullptr},
    {Row{nullptr, 0, ITEM_VALUE_NONE, WidgetStateImage, RowRoot, RowBrandMark, LookupBrandMark}, ItemClass::None,
     nullptr},
    {Row{nullptr, 0, ITEM_VALUE_NONE, WidgetStateImage, RowRoot, RowBottomBarLine, LookupBottomBarLine},
     ItemClass::None, nullptr},
    {Row{nullptr, Str::VersionLine, ITEM_VALUE_TEXT, WidgetStaticText, RowRoot, RowStatusLine, LookupStatusLine},
     ItemClass::PlainText, nullptr},
    {Row{nullptr, 0, ITEM_VALUE_NONE, WidgetSetupPageContainer, RowRoot, RowPageArea, LookupPageArea},
     ItemClass::PageFrame, nullptr},
    {Row{nullptr, 0, ITEM_VALUE_NONE, WidgetHorizontalList, RowPageArea, RowTabBar, LookupTabBar}, ItemClass::TabBar,
     nullptr},
    {Row{nullptr, 0, ITEM_VALUE_NONE, WidgetPageContainer, RowPageArea, RowFormPages, LookupFormPageContainer},
     ItemClass::PageFrame, nullptr},
    {Row{nullptr, 0, ITEM_VALUE_NONE, WidgetStateImage, RowPageArea, RowTabMarker, LookupTabMarker}, ItemClass::None,
     nullptr},
    {Row{nullptr, 0, ITEM_VALUE_NONE, WidgetStateImage, RowPageArea, RowHelpPanel, LookupHelpPanel}, ItemClass::None,
     nullptr},
    {Row{nullptr, Str::FrameHelp, ITEM_VALUE_TEXT, WidgetStaticText, RowPageArea, RowHelp, LookupHelp},
     ItemClass::PlainText, nullptr},
    {Row{nullptr, 0, ITEM_VALUE_NONE, WidgetPageContainer, RowRoot, RowTopBar, LookupTopBar}, ItemClass::None, nullptr},
    {Row{nullptr, Str::FrameTitle, ITEM_VALUE_TEXT, WidgetStaticText, RowTopBar, RowTitle, LookupFrameTitle},
     ItemClass::PlainText, nullptr},
    {Row{nullptr, Str::FrameMode, ITEM_VALUE_TEXT, WidgetStaticText, RowTopBar, RowMode, LookupFrameMode},
     ItemClass::PlainText, nullptr},
    {Row{nullptr, 0, ITEM_VALUE_NONE, WidgetPageContainer, RowTopBar, RowClockHolder, LookupClockHolder},
     ItemClass::None, nullptr},
    {Row{nullptr, 0, ITEM_VALUE_NONE, WidgetClock, RowClockHolder, RowClock, LookupClock}, ItemClass::TextWithValue,
     OnClockButton},
    {Row{nullptr, 0, ITEM_VALUE_NONE, WidgetHorizontalList, RowTopBar, RowButtonRow, LookupButtonRow}, ItemClass::None,
     nullptr},
    {Row{nullptr, Str::KeypadButton, ITEM_VALUE_TEXT, WidgetTextButton, RowButtonRow, RowKeypad, LookupKeypadButton},
     ItemClass::TextWithValue, OnKeypadButton},
    {Row{nullptr, Str::LanguageButton, ITEM_VALUE_TEXT, WidgetTextButton, RowButtonRow, RowLanguage,
         LookupLanguageButton},
     ItemClass::HoverReporter, OnLanguageButton},
    {Row{nullptr, Str::PinboardButton, ITEM_VALUE_TEXT, WidgetTextButton, RowButtonRow, RowPinboard,
         LookupPinboardButton},
     ItemClass::HoverReporter, ShowFavoriteHint},
    {Row{nullptr, Str::FanControlButton, ITEM_VALUE_TEXT, WidgetTextButton, RowButtonRow, RowFanControl,
         LookupFanButton},
     ItemClass::HoverReporter, OpenFanPage},
    {Row{nullptr, Str::HotKeysButton, ITEM_VALUE_TEXT, WidgetTextButton, RowButtonRow, RowHotKeys, LookupHotKeysButton},
     ItemClass::HoverReporter, OnHotkeyListButton},
    {Row{nullptr, 0, ITEM_VALUE_NONE, WidgetNavigationPanel, RowRoot, RowBottomBar, LookupBottomBar}, ItemClass::None,
     nullptr},
    {Row{nullptr, Str::LastModifiedButton, ITEM_VALUE_TEXT, WidgetTextButton, RowBottomBar, RowChangeLog,
         LookupChangeLogButton},
     ItemClass::TextWithValue, OnChangeLogButton},
    {Row{nullptr, 0, ITEM_VALUE_NONE, WidgetStateImage, RowBottomBar, RowBottomSeparator, LookupBottomSeparator},
     ItemClass::None, nullptr},
    {Row{nullptr, Str::SimpleModeButton, ITEM_VALUE_TEXT, WidgetTextButton, RowBottomBar, RowSimpleMode,
         LookupSimpleModeButton},
     ItemClass::TextWithValue, OnSimpleModeButton},
    // A second row with the same own id: nothing hangs under it.
    {Row{nullptr, 0, ITEM_VALUE_NONE, WidgetStateImage, RowBottomBar, RowBottomSeparator, LookupBottomSeparator},
     ItemClass::None, nullptr},
    {Row{nullptr, Str::FaqButton, ITEM_VALUE_TEXT, WidgetTextButton, RowBottomBar, RowFaq, LookupFaqButton},
     ItemClass::HoverReporter, OnFaqButton},
    // Its page timer refreshes the readings.
    {Row{nullptr, 0, ITEM_VALUE_NONE, WidgetPageContainer, RowRoot, RowMonitorPanel, LookupMonitorPanel},
     ItemClass::InfoItem, nullptr},
    {Row{nullptr, 0, ITEM_VALUE_NONE, WidgetNavigationPanel, RowMonitorPanel, RowMonitorList, LookupMonitorList},
     ItemClass::None, nullptr},
    {Row{nullptr, 0, ITEM_VALUE_NONE, WidgetNavigationPanel, RowMonitorList, RowMonitorHeading,
         LookupMonitorHeadingGroup},
     ItemClass::None, nullptr},
    {Row{nullptr, 0, ITEM_VALUE_NONE, WidgetStateImage, RowMonitorHeading, RowMonitorIcon, LookupMonitorHeadingIcon},
     ItemClass::None, nullptr},
    {Row{nullptr, Str::HardwareMonitorHeading, ITEM_VALUE_TEXT, WidgetStaticText, RowMonitorHeading, RowMonitorTitle,
         LookupMonitorHeading},
     ItemClass::PlainText, nullptr},
};
size_t FrameRowCount = std::size(FrameTable);

const FrameRowSpec FaqTable[] = {
    {Row{nullptr, 0, ITEM_VALUE_NONE, WidgetSlidingPageContainer, 0, RowFaqPopup, LookupFaqPopup},
     ItemClass::DialogFrame, nullptr},
    {Row{nullptr, 0, ITEM_VALUE_NONE, WidgetStateImage, RowFaqPopup, RowFaqShade, LookupFaqShade}, ItemClass::None,
     nullptr},
    {Row{nullptr, 0, ITEM_VALUE_NONE, WidgetPageContainer, RowFaqPopup, RowFaqPanel, LookupFaqPanel}, ItemClass::None,
     nullptr},
    {Row{nullptr, 0, ITEM_VALUE_NONE, WidgetStateImage, RowFaqPanel, RowFaqIcon, LookupFaqIcon},
     ItemClass::TextWithValue, nullptr},
    {Row{nullptr, Str::FaqText, ITEM_VALUE_TEXT, WidgetStaticText, RowFaqPanel, RowFaqText, LookupFaqText},
     ItemClass::PlainText, nullptr},
};

// The payload of a tab: the layout fields that the event handler reads, then the page it stands for and the page
// it opens, which a sub-page shown under it moves.
struct TabPayload {
    LAYOUT_ITEM_PAYLOAD base;
    EFI_FORM_ID formId;
    EFI_GUID formSet;
    uint16_t targetPage;
    uint16_t pageIndex;
    uint16_t parentPageIndex;
};

struct FrameNodes {
    PAGE_NODE* tabBar = nullptr;
    PAGE_NODE* formPages = nullptr;
    PAGE_NODE* help = nullptr;
    PAGE_NODE* tabMarker = nullptr;
    PAGE_NODE* monitorList = nullptr;
};
FrameNodes Nodes;
char16_t* HintText;
size_t HintTextSize;

TabPayload* TabOf(const PAGE_NODE* tab)
{
    return tab && tab->HasItem() && tab->lookupId == LookupTab ? static_cast<TabPayload*>(tab->item->payload) : nullptr;
}

template <typename Visit>
void ForEachTab(Visit visit)
{
    for (PAGE_NODE* tab = Nodes.tabBar ? FirstChild(Nodes.tabBar) : nullptr; tab; tab = tab->next) {
        if (TabPayload* payload = TabOf(tab); payload && !visit(tab, *payload))
            return;
    }
}

uint16_t PageIndexOf(const SETUP_PAGE_RECORD* page)
{
    for (size_t i = 0; page && i < SetupData.pages.size(); ++i) {
        if (SetupData.pages[i] == page)
            return static_cast<uint16_t>(i);
    }
    return NoPage;
}

SETUP_PAGE_RECORD* PageAt(uint16_t pageIndex)
{
    return pageIndex < SetupData.pages.size() ? SetupData.pages[pageIndex] : nullptr;
}

PAGE_NODE* NewFrameNode(const FrameRowSpec& spec)
{
    const PAGE_LAYOUT_ROW& row = spec.row;
    auto* payload = static_cast<LAYOUT_ITEM_PAYLOAD*>(AllocZeroedPool(sizeof(LAYOUT_ITEM_PAYLOAD)));
    if (!payload)
        return nullptr;
    payload->stringId = static_cast<EFI_STRING_ID>(row.stringId);
    payload->value = spec.callback;
    PAGE_NODE* node = NewNode(ItemOrigin::LayoutRow, spec.classCode, payload);
    if (!node) {
        FreePoolBuffer(payload);
        return nullptr;
    }
    node->valueKind = row.valueKind;
    node->widgetType = row.widgetType;
    node->ownId = row.ownId;
    node->lookupId = row.lookupId;
    // The roots hear the keys that their pages leave, and the monitor its page timer.
    const bool hearsEvents = spec.classCode == ItemClass::FormPageItem || spec.classCode == ItemClass::DialogFrame ||
                             spec.classCode == ItemClass::InfoItem;
    node->actionFlag = spec.callback || hearsEvents ? 1 : 0;
    return node;
}

// Nodes in table order, each under the first earlier node whose own id is its parent id. A node that cannot be made
// is left out with what would have hung under it.
PAGE_NODE* BuildFromTable(std::span<const FrameRowSpec> table, const STYLE_TABLE_ROW* styles)
{
    PAGE_NODE* made[std::size(FrameTable)] = {};
    PAGE_NODE* root = nullptr;
    for (size_t i = 0; i < table.size() && i < std::size(made); ++i) {
        const PAGE_LAYOUT_ROW& row = table[i].row;
        if (row.ownId == 0)
            continue;
        PAGE_NODE* parent = nullptr;
        if (root) {
            for (size_t j = 0; j < i && !parent; ++j) {
                if (made[j] && made[j]->ownId == row.parentId)
                    parent = made[j];
            }
            if (!parent)
                continue;
        }
        made[i] = NewFrameNode(table[i]);
        if (!made[i]) {
            if (!root)
                return nullptr;
            continue;
        }
        if (root)
            AppendChildNode(parent, made[i]);
        else
            root = made[i];
    }
    if (root)
        ApplyStyleTable(root, styles);
    return root;
}

void RemoveFrameRow(uint32_t ownId)
{
    size_t kept = 0;
    for (size_t i = 0; i < FrameRowCount; ++i) {
        if (FrameTable[i].row.ownId != ownId)
            FrameTable[kept++] = FrameTable[i];
    }
    FrameRowCount = kept;
}

void ShowWidget(PAGE_NODE* node)
{
    if (CWidget* frame = NodeFrame(node)) {
        frame->SetVisible(true);
        frame->BringToFront();
        frame->Invalidate();
    }
}

void FocusFirstWidget(PAGE_NODE* page)
{
    CWidget* frame = NodeFrame(page);
    if (!frame)
        return;
    if (CWidget* first = frame->FindNextFocusable(frame->GetFirstChild()))
        CApplication::GetInstance()->SetFocus(first);
}

// The row of the control that last had the focus on the page takes it again, scrolled into sight; false when the
// page has no such row.
bool FocusRememberedRow(PAGE_NODE* page)
{
    CWidget* widget = FindRememberedItemWidget(page);
    if (!widget)
        return false;
    CDeferredCallList::GetInstance()->RunPending();
    CApplication::GetInstance()->SetFocus(widget);
    for (CWidget* up = widget->GetParent(); up; up = up->GetParent()) {
        if (up->GetOwner()) {
            up->GetOwner()->OnWidgetEvent(WIDGET_EVENT_SHOW_FOCUSED);
            break;
        }
    }
    return true;
}

// The remembered control when a rebuild of the page's lists asked for it, else the page's first row.
void FocusFormPage(PAGE_NODE* page)
{
    bool focused = false;
    if (FocusRememberedControl) {
        focused = FocusRememberedRow(page);
        FocusRememberedControl = nullptr;
    }
    if (!focused)
        FocusFirstWidget(page);
}

bool FocusIsWithin(const CWidget* root)
{
    const CFocusManager* manager = CSetupItemWidget::FocusManager();
    for (const CWidget* up = manager ? manager->FocusedWidget() : nullptr; up && root; up = up->GetParent()) {
        if (up == root)
            return true;
    }
    return false;
}

void PreparePage(PAGE_NODE* node)
{
    MarkPageForRefresh(node);
    // The entries of the page's lists are made anew; their rows share the help of the page's other rows.
    RebuildDynamicItems(node, static_cast<SETUP_PAGE_RECORD*>(node->item->payload));
    for (PAGE_NODE* group = FirstChild(FindFirstItemList(node)); group; group = group->next) {
        if (group->HasItem() && group->item->classCode == ItemClass::ControlGroup && !group->item->focusCallback &&
            group->item->origin == ItemOrigin::EngineControl)
            group->item->focusCallback = OnItemFocus;
    }
    PageSwitched = true;
    if (!NodeFrame(node)) {
        CreatePageWidgets(node);
        BindPageWidgets(node, BindMode::Bind);
        BindPageWidgets(node, BindMode::SyncValues);
    }
}

// The selected tab is raised and underlined; the others are plain, whether or not the focus is on the tab bar.
void MarkSelectedTab()
{
    CWidget* marker = NodeFrame(Nodes.tabMarker);
    CWidget* area = marker ? marker->GetParent() : nullptr;
    bool placed = false;
    ForEachTab([&](PAGE_NODE* tab, TabPayload&) {
        CSetupItemWidget* widget = tab->widget;
        if (!widget)
            return true;
        const bool selected = tab->item == LastTabItem;
        const uint32_t background = selected ? Theme::Raised : Theme::Panel;
        const uint32_t text = selected ? Theme::Text : Theme::Dim;
        if (widget->backgroundColours[VisualState::Normal] != background ||
            widget->textColours[VisualState::Normal] != text) {
            widget->backgroundColours[VisualState::Normal] = background;
            widget->textColours[VisualState::Normal] = text;
            widget->RefreshColors();
        }
        CWidget* frame = widget->GetWidget();
        if (selected && frame && area) {
            marker->SetX(frame->GetScreenX() - area->GetScreenX());
            marker->SetWidth(frame->GetWidth());
            marker->SetVisible(true);
            marker->BringToFront();
            marker->Invalidate();
            placed = true;
        }
        return true;
    });
    if (marker && !placed)
        marker->SetVisible(false);
}

// The monitor's entries and the bottom bar's buttons lie in reading order, a row wrapping at the panel's width.
void PlaceInRows(PAGE_NODE* node, int32_t top, int32_t spacing)
{
    const CWidget* panel = NodeFrame(node);
    if (!panel)
        return;
    int32_t x = 0, y = ScaleY(top), rowHeight = 0;
    for (PAGE_NODE* child = FirstChild(node); child; child = child->next) {
        CWidget* frame = NodeFrame(child);
        if (!frame)
            continue;
        if (x > 0 && x + frame->GetWidth() > panel->GetWidth()) {
            x = 0;
            y += rowHeight + ScaleY(spacing);
            rowHeight = 0;
        }
        frame->MoveTo(x, y);
        x += frame->GetWidth();
        rowHeight = std::max(rowHeight, frame->GetHeight());
    }
}

// The page that a tab or a link leads to, built when it is not yet.
PAGE_NODE* FormPageFor(uint16_t pageIndex)
{
    if (PAGE_NODE* node = FindFormPage(pageIndex))
        return node;
    BuildFormPageNodes(pageIndex, pageIndex + 1u);
    return FindFormPage(pageIndex);
}

void ShowFormPage(PAGE_NODE* node)
{
    PreviousFormPage = CurrentFormPage;
    CurrentFormPage = node;
    ShownFormId = node->item->formId;
    ShowWidget(node);
    // The page that went away leaves its pixels behind unless the whole area is painted again.
    if (CWidget* area = NodeFrame(Nodes.formPages))
        CCompositor::GetInstance()->AddDirtyRect(area);
}

void OnClockButton(PAGE_ITEM*, void*)
{
    ShowDateTimePopup();
}

// Leaves setup: F10 commits every change first; the session resets when a saved value asks for it.
void LeaveSetup(bool save)
{
    if (save) {
        const EFI_STATUS status = SaveSessionValues();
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

void PlaceFrameMode()
{
    CWidget* title = NodeFrame(FindPageNode(AdvancedFrameRoot, LookupFrameTitle));
    CWidget* mode = NodeFrame(FindPageNode(AdvancedFrameRoot, LookupFrameMode));
    if (!title || !mode)
        return;
    const int32_t titleWidth = ScaleY(FrameModeX - FrameTitleX);
    if (title->GetWidth() > titleWidth)
        title->SetWidth(titleWidth);
    const int32_t x = title->GetX() + titleWidth;
    if (mode->GetX() != x)
        mode->MoveTo(x, mode->GetY());
}

void PlaceFrameRows()
{
    PlaceFrameMode();
    PlaceInRows(Nodes.monitorList, 0, Theme::Grid / 2);
    PlaceInRows(FindPageNode(AdvancedFrameRoot, LookupBottomBar), (Theme::FooterHeight - Theme::FrameButtonHeight) / 2,
                0);
}

bool PageInTransition()
{
    for (PAGE_NODE* page : {PreviousFormPage, CurrentFormPage}) {
        if (page && page->widget && page->widget->IsClass(CPageContainer::Tag) &&
            static_cast<CPageContainer*>(page->widget)->IsInTransition())
            return true;
    }
    return false;
}

void OnPageTimer(PAGE_ITEM* item)
{
    if (!item || ShownPage != AdvancedFrameRoot)
        return;
    if (item->classCode == ItemClass::FormPageItem) {
        // The values that refresh on their own: readouts, and questions with a refresh interval. Not while a page
        // slides in or fades out: a sync then would hold it where it is.
        bool changed = false;
        if (AutoRefresh && CurrentPageRoot && CurrentFormPage && !PageInTransition())
            RefreshItemValues(CurrentFormPage, &changed);
        if (changed)
            SyncPageWidgets(CurrentPageRoot);
        return;
    }
    if (item->classCode != ItemClass::InfoItem)
        return;
    RefreshHardwareMonitor();
    // A panel whose widgets were made again lies in rows again.
    PlaceFrameRows();
}

void OnLeaveFormPage()
{
    if (!CurrentFormPage || !CurrentFormPage->HasItem())
        return;
    const SETUP_PAGE_RECORD* record = PageAt(FormPageIndex(CurrentFormPage));
    if (record && record->parentPageId != 0 && record->parentPageId != RootPageIndex) {
        TreeMapBack = 1;
        SelectFormPage(record->parentPageId);
    } else {
        ConfirmExitWithoutSaving();
    }
}

// The bubble next to the pointer; near the right or bottom edge of the page layer it moves left.
CWidget* PlaceHint(EFI_STRING_ID text, bool avoidEdges)
{
    CTextBubble* bubble = CDesktop::GetInstance()->hintBubble;
    CWidget* widget = bubble ? bubble->GetWidget() : nullptr;
    if (!widget)
        return nullptr;
    const CApplication* application = CApplication::GetInstance();
    const int32_t layerWidth = static_cast<int32_t>(CDesktop::GetInstance()->screenWidth);
    const int32_t layerHeight = static_cast<int32_t>(CDesktop::GetInstance()->screenHeight);
    int32_t x = application->pointerX;
    const int32_t y = application->pointerY + 32;
    const bool nearEdge = application->pointerX + 115 >= layerWidth || application->pointerY + 57 >= layerHeight;
    if (nearEdge && avoidEdges)
        return widget;
    if (nearEdge)
        x = layerWidth - 125;
    if (EFI_ERROR(GetHiiStringGrowing(OwnPackageList(), text, &HintTextSize, &HintText)) || !HintText)
        return widget;
    widget->SetX(x);
    widget->SetY(y);
    widget->SetWidth(115);
    widget->SetHeight(25);
    bubble->SetText(HintText);
    widget->SetVisible(true);
    return widget;
}

void HideHint()
{
    if (CTextBubble* bubble = CDesktop::GetInstance()->hintBubble; bubble && bubble->GetWidget()) {
        bubble->GetWidget()->SendToBack();
        bubble->GetWidget()->Invalidate();
    }
}

// 0 when the pointer entered the button, 1 when it left; no event when the button was activated.
const uint32_t* HoverEventOf(void* event)
{
    return static_cast<const uint32_t*>(event);
}

// After the engine parsed a form set again the built pages stand on the new records, and the favourites are made
// again. The shown page follows at once. One that slides keeps sliding when only its values moved, since a sync would
// hold it where it is; one built again in place has lost its rows' widgets, so its slide ends and they are made
// anew. The focus that one of its old rows had goes to the row of the same control.
void FollowChangedModel()
{
    const bool focusOnPage = FocusIsWithin(NodeFrame(CurrentFormPage));
    RefreshDynamicFormItems();
    RebuildFavoritesAfterFormSetChange();
    if (ShownPage != AdvancedFrameRoot)
        return;
    if (PageInTransition()) {
        if (!CurrentFormPage || CurrentFormPage->dirty < DirtyRebuild)
            return;
        FinishPageTransitions();
    }
    SyncPageWidgets(AdvancedFrameRoot);
    if (focusOnPage && CurrentFormPage && !FocusIsWithin(NodeFrame(CurrentFormPage)) &&
        !FocusRememberedRow(CurrentFormPage))
        FocusFirstWidget(CurrentFormPage);
}

} // namespace

PAGE_NODE* FormPageContainer()
{
    return Nodes.formPages;
}

PAGE_NODE* FrameHelpNode()
{
    return Nodes.help;
}

void SaveAndLeaveSetup()
{
    LeaveSetup(true);
}

void BuildAdvancedFrame()
{
    if (HideFramePicture != 0)
        RemoveFrameRow(RowBrandMark);
    AdvancedFrameRoot = BuildFromTable({FrameTable, FrameRowCount}, FrameStyles);
    Nodes = {};
    if (!AdvancedFrameRoot)
        return;
    Nodes.tabBar = FindPageNode(AdvancedFrameRoot, LookupTabBar);
    Nodes.formPages = FindPageNode(AdvancedFrameRoot, LookupFormPageContainer);
    Nodes.help = FindPageNode(AdvancedFrameRoot, LookupHelp);
    Nodes.tabMarker = FindPageNode(AdvancedFrameRoot, LookupTabMarker);
    Nodes.monitorList = FindPageNode(AdvancedFrameRoot, LookupMonitorList);
}

void BuildTabBar()
{
    if (!Nodes.tabBar)
        return;
    // A tab for every shown page whose parent is the root form's page or none; hidden pages get none.
    const auto isTab = [](const SETUP_PAGE_RECORD* page, size_t index) {
        if (!page || !page->handle)
            return false;
        if (page->formId == RootFormId) {
            RootPageIndex = static_cast<uint16_t>(index);
            return false;
        }
        return (page->parentPageId == RootPageIndex || page->parentPageId == 0) && !(page->flags & PageTopLevel);
    };
    // The root form's page may come after the first tabs: each page is judged by the root page as found so far.
    Vector<uint16_t> tabs;
    for (size_t i = 0; i < SetupData.pages.size(); ++i) {
        if (isTab(SetupData.pages[i], i) && !tabs.Append(static_cast<uint16_t>(i)))
            break;
    }
    for (const uint16_t i : tabs) {
        const SETUP_PAGE_RECORD* page = SetupData.pages[i];
        auto* payload = static_cast<TabPayload*>(AllocZeroedPool(sizeof(TabPayload)));
        if (!payload)
            break;
        // The favourites tab shows the favourite controls, built again after each change of the list.
        if (page->formId == FavoritesFormId)
            payload->base.value = [](PAGE_ITEM* tab, void*) { OnFavoritesTabSelect(tab); };
        else
            payload->base.value = [](PAGE_ITEM* tab, void*) { OnTabSelect(tab); };
        payload->formId = page->formId;
        payload->formSet = PageFormSetGuid(*page);
        payload->targetPage = i;
        payload->pageIndex = i;
        payload->parentPageIndex = page->parentPageId;
        PAGE_NODE* tab = NewNode(ItemOrigin::LayoutRow, ItemClass::FormLink, payload);
        if (!tab) {
            FreePoolBuffer(payload);
            break;
        }
        tab->valueKind = ITEM_VALUE_TEXT;
        tab->widgetType = WidgetTextButton;
        tab->lookupId = LookupTab;
        tab->ownId = RowTab;
        tab->actionFlag = 1;
        const WideString title = GetHiiString(page->handle, page->title);
        if (title) {
            const size_t bytes = (title.Length() + 1) * sizeof(char16_t);
            tab->item->text = static_cast<char16_t*>(AllocCopiedPool(title.CStr(), bytes));
            tab->item->textLength = tab->item->text ? static_cast<uint32_t>(bytes) : 0;
        }
        AppendChildNode(Nodes.tabBar, tab);
    }
    ApplyStyleTable(Nodes.tabBar, TabStyles);
}

void BuildFaqPopup()
{
    FaqPopupRoot = BuildFromTable(FaqTable, FaqStyles);
}

void InitAdvancedFrame()
{
    PreviousFormPage = nullptr;
    CurrentFormPage = nullptr;
    LastTabItem = nullptr;
    RootPageIndex = 0;
    ForgetFormPages();
    BuildAdvancedFrame();
    if (!AdvancedFrameRoot)
        return;
    BuildTabBar();
    BuildFaqPopup();
    BuildHardwareMonitorPanel(Nodes.monitorList);
    // The pages that are shown first or often are built now; the others when they are first asked for.
    static constexpr EFI_FORM_ID BuiltAhead[] = {10009, 10010, 10003, 10013, 10015, 10017, 10018};
    const auto build = [](EFI_FORM_ID formId) {
        const uint16_t index = PageIndexOf(FindControlByKey(formId));
        if (index != NoPage)
            BuildFormPageNodes(index, index + 1u);
    };
    build(RootFormId);
    build(StartFormId);
    for (const EFI_FORM_ID formId : BuiltAhead)
        build(formId);
    TreeMapDepth = 0;
    TreeMapBack = 0;
}

void ReleaseAdvancedFrame()
{
    for (PAGE_NODE* root : {AdvancedFrameRoot, FaqPopupRoot, FavoritesPageRoot}) {
        if (ShownPage == root) {
            ShownPage = nullptr;
            ShownPageItem = nullptr;
        }
        DetachPageWidgets(root);
    }
    // The favourites' rows lead to the model's controls, which go next.
    ForgetFavoritesPage();
    if (CurrentPageRoot == AdvancedFrameRoot) {
        CurrentPageRoot = nullptr;
        CurrentItem = nullptr;
    }
    PreviousFormPage = nullptr;
    CurrentFormPage = nullptr;
    LastTabItem = nullptr;
    ForgetFormPages();
    Nodes = {};
}

PAGE_NODE* FindFormPage(uint16_t pageIndex)
{
    return BuiltFormPage(pageIndex);
}

PAGE_NODE* FindFormPageByFormId(EFI_FORM_ID formId)
{
    for (PAGE_NODE* page = Nodes.formPages ? FirstChild(Nodes.formPages) : nullptr; page; page = page->next) {
        if (page->lookupId == LookupFormPage && page->HasItem() && page->item->formId == formId)
            return page;
    }
    return nullptr;
}

PAGE_NODE* FindBuiltFormPage(uint16_t pageIndex)
{
    return BuiltFormPage(pageIndex);
}

const STYLE_TABLE_ROW* FormPageStyles()
{
    return FormPageStyleTable;
}

void DropFormPage(uint16_t pageIndex, EFI_HII_HANDLE, EFI_FORM_ID)
{
    MarkFormPageRemoved(pageIndex);
    // The tree map and the favourites point at controls of the form set that went away.
    if (FavoritesPageRoot) {
        if (ShownPage == FavoritesPageRoot)
            ShowPageTree(AdvancedFrameRoot, nullptr);
        LoadFavorites();
    }
}

void HideFormPages()
{
    for (PAGE_NODE* page = Nodes.formPages ? FirstChild(Nodes.formPages) : nullptr; page; page = page->next) {
        if (page->lookupId != LookupFormPage)
            continue;
        if (CWidget* frame = NodeFrame(page))
            frame->SetVisible(false);
    }
}

void SetTabTargetPage(uint16_t pageIndex)
{
    uint16_t top = pageIndex;
    if (!TreeMapMode) {
        for (size_t guard = 0; guard < SetupData.pages.size(); ++guard) {
            const SETUP_PAGE_RECORD* page = PageAt(top);
            if (!page || page->parentPageId == RootPageIndex || page->parentPageId == 0)
                break;
            top = page->parentPageId;
        }
    }
    ForEachTab([&](PAGE_NODE*, TabPayload& tab) {
        const bool match = TreeMapMode ? tab.formId == FavoritesFormId : tab.pageIndex == top;
        if (match)
            tab.targetPage = pageIndex;
        return !match;
    });
}

void ShowFormTab(EFI_FORM_ID formId)
{
    TabFocusByProgram = 1;
    ForEachTab([&](PAGE_NODE* tab, TabPayload& payload) {
        if (payload.formId != formId)
            return true;
        if (CWidget* frame = NodeFrame(tab)) {
            CApplication::GetInstance()->SetFocus(frame);
            CDeferredCallList::GetInstance()->RunPending();
        }
        return false;
    });
    TabFocusByProgram = 0;
}

void FinishPageTransitions()
{
    for (PAGE_NODE* page : {PreviousFormPage, CurrentFormPage}) {
        if (page && page->widget && page->widget->IsClass(CPageContainer::Tag))
            static_cast<CPageContainer*>(page->widget)->FinishTransition();
    }
}

void SlideInCurrentPage()
{
    if (PreviousFormPage && PreviousFormPage->widget && PreviousFormPage->widget->IsClass(CPageContainer::Tag)) {
        auto* previous = static_cast<CPageContainer*>(PreviousFormPage->widget);
        previous->FinishTransition();
        previous->SetFade(true);
        previous->PlaySlideIn();
    }
    if (CurrentFormPage && CurrentFormPage->widget && CurrentFormPage->widget->IsClass(CPageContainer::Tag))
        static_cast<CPageContainer*>(CurrentFormPage->widget)->PlaySlideIn();
    CApplication* application = CApplication::GetInstance();
    if (application->animationPending) {
        application->animationPending = false;
        application->RunEventHooks(3);
    }
}

void OnTabSelect(PAGE_ITEM* item)
{
    auto* tab = HasItem(item) ? static_cast<TabPayload*>(item->payload) : nullptr;
    if (!tab)
        return;
    TreeMapMode = 0;
    // A tab whose page cannot be built leaves the page shown as it is.
    PAGE_NODE* node = FormPageFor(tab->targetPage);
    if (!node)
        return;
    HideFormPages();
    FinishPageTransitions();
    CurrentItem = item;
    CurrentPageIndex = FormPageIndex(node);
    const bool changed = ShownFormId != node->item->formId;
    // The page's readouts read their values only while their form is the one shown.
    ShownFormId = node->item->formId;
    PreparePage(node);
    SyncPageWidgets(node);
    PageSwitched = false;
    ShowFormPage(node);
    PrintDebugMessage("Setup: showing page %d, form %d\n", CurrentPageIndex, ShownFormId);
    FocusFormPage(node);
    if (IsPageAnimationEnabled() && !TabFocusByProgram && changed)
        SlideInCurrentPage();
    LastTabItem = item;
    MarkSelectedTab();
}

uint16_t TabTargetPage(const PAGE_ITEM* item)
{
    const auto* tab = HasItem(item) && item->classCode == ItemClass::FormLink && item->origin == ItemOrigin::LayoutRow
                          ? static_cast<const TabPayload*>(item->payload)
                          : nullptr;
    return tab ? tab->targetPage : NoPage;
}

void MarkTabSelected(PAGE_ITEM* item)
{
    LastTabItem = item;
    MarkSelectedTab();
}

void SelectFormPage(uint16_t pageIndex)
{
    FinishPageTransitions();
    PAGE_NODE* node = FormPageFor(pageIndex);
    if (!node) {
        PrintDebugMessage("Setup: page %d cannot be shown\n", pageIndex);
        return;
    }
    if (TreeMapMode) {
        if (TreeMapBack == 0)
            ++TreeMapDepth;
        else if (TreeMapBack == 1 && TreeMapDepth > 0)
            --TreeMapDepth;
    }
    TreeMapBack = 0;
    HideFormPages();
    SetTabTargetPage(pageIndex);
    CurrentItem = node->item;
    CurrentPageIndex = pageIndex;
    ShownFormId = node->item->formId;
    PreparePage(node);
    SyncPageWidgets(AdvancedFrameRoot);
    PageSwitched = false;
    ShowFormPage(node);
    PrintDebugMessage("Setup: showing page %d, form %d\n", pageIndex, ShownFormId);
    FocusFormPage(node);
}

void OnFaqButton(PAGE_ITEM* item, void* event)
{
    if (!FaqPopupRoot)
        return;
    if (!NodeFrame(FaqPopupRoot)) {
        CreatePageWidgets(FaqPopupRoot);
        BindPageWidgets(FaqPopupRoot, BindMode::Bind);
    }
    MarkPageForRefresh(FaqPopupRoot);
    SyncPageWidgets(FaqPopupRoot);
    CWidget* popup = NodeFrame(FaqPopupRoot);
    if (const uint32_t* hover = HoverEventOf(event)) {
        if (popup && *hover == 0)
            popup->BringToFront();
        else if (popup)
            popup->SendToBack();
        return;
    }
    ShowPageTree(FaqPopupRoot, nullptr);
    ShowPageTree(AdvancedFrameRoot, item);
    if ((popup = NodeFrame(FaqPopupRoot)))
        popup->BringToFront();
}

void OnHotkeyListButton(PAGE_ITEM*, void* event)
{
    const uint32_t* hover = HoverEventOf(event);
    if (!hover) {
        HideHint();
        ShowGeneralHelpBox(nullptr, nullptr, nullptr);
        return;
    }
    if (*hover == 1) {
        HideHint();
        return;
    }
    if (CWidget* bubble = PlaceHint(Str::HotKeysHint, false))
        bubble->BringToFront();
}

// Whether the language list stands over the frame: the pointer, still on the button after the click that opened it,
// must not bring the button's hint over the list.
static bool LanguageListOpen()
{
    CWidget* popup = NodeFrame(LanguagePopupRoot);
    CWidget* frame = NodeFrame(AdvancedFrameRoot);
    if (!popup || !frame || !popup->GetVisible() || popup->GetParent() != frame->GetParent())
        return false;
    for (CWidget* above = frame->GetNextSibling(); above; above = above->GetNextSibling())
        if (above == popup)
            return true;
    return false;
}

void OnLanguageButton(PAGE_ITEM* item, void* event)
{
    if (const uint32_t* hover = HoverEventOf(event)) {
        if (*hover == 1 || LanguageListOpen()) {
            HideHint();
            return;
        }
        if (CWidget* bubble = PlaceHint(Str::LanguageHint, true))
            bubble->BringToFront();
        return;
    }
    HideHint();
    CurrentItem = item;
    ShowLanguagePopup();
    // The list opens under the button.
    PAGE_NODE* button = FindNodeByItem(item, AdvancedFrameRoot);
    CWidget* frame = NodeFrame(button);
    CWidget* popup = NodeFrame(LanguagePopupRoot);
    if (frame && popup) {
        popup->SetX(frame->GetScreenX());
        popup->SetY(frame->GetScreenY() + frame->GetHeight() + 3);
    }
}

void OnChangeLogButton(PAGE_ITEM*, void*)
{
    if (StoredLogPopupRoot)
        DetachPageWidgets(StoredLogPopupRoot);
    ShowStoredLogPopup();
}

void EnterAdvancedMode()
{
    if (const auto control =
            ReadVariable<std::array<uint8_t, BoardItemControlSize>>(u"SIBoardItemControl", BoardItemControlGuid))
        HideFramePicture = (*control)[HideFramePictureByte];
    ShowPageTree(&BackdropPage, nullptr);
    if (!AdvancedModeReady) {
        // The request that brought the setup here is served: a boot chosen from it tries the order as any boot does.
        SetupEntryRequested = 0;
        PrepareSetupEntry();
        if (EFI_ERROR(BuildSetupModel()))
            return;
        InvokeAllCallbacks(RequestFormOpen);
        // The working values come again from storage, with the standard defaults where a variable is missing.
        if (EFI_ERROR(LoadDefaultVariables()) || EFI_ERROR(LoadVariableCache(StandardDefaults.get()))) {
            FreeOriginalVariables();
            return;
        }
        InvokeAllCallbacks(RequestRetrieve);
        if (LanguageAtEntry[0] == 0 && LanguageAtEntry[1] == 0)
            std::memcpy(LanguageAtEntry, CurrentLanguageValue, sizeof(LanguageAtEntry));
        FreeOriginalVariables();
        RunHook(HOOK_ADJUST_SETUP_ITEMS);
        RunHook(HOOK_SETUP_ENTERED);
        TakeSessionEntryState();
        uint32_t marker = 0;
        if (FindSaveMarkerVariable(&marker)) {
            const uint16_t cleared = 0;
            SetControlValue(marker, 0, sizeof(cleared), &cleared);
        }
        // The change log compares with the values of this build of the model.
        TakeEntryValues();
        InitBoardData();
        InitAdvancedFrame();
        if (!AdvancedFrameRoot)
            return;
        // The defaults stay away once the user emptied his list on purpose.
        if (!FavoritesWereCleared())
            LoadFavoriteRecords();
        LoadFavorites();
    }
    AdvancedModeReady = true;
    Pages.selectFormPage = SelectFormPage;
    Pages.leaveFormPage = OnLeaveFormPage;
    Pages.hotKey = OnHotKey;
    Pages.pageTimer = OnPageTimer;
    FrontEnd.BuildFormPageNodes = BuildFormPageNodes;
    FrontEnd.SelectFormPage = [](size_t index) { SelectFormPage(static_cast<uint16_t>(index)); };
    FrontEnd.DropFormPage = DropFormPage;
    FrontEnd.RefreshDynamicFormItems = FollowChangedModel;
    CurrentItem = AdvancedFrameRoot->item;
    CurrentPageRoot = AdvancedFrameRoot;

    // Without the start form the first tab that has a page opens.
    CurrentFormPage = FindFormPageByFormId(StartFormId);
    EFI_FORM_ID startForm = StartFormId;
    if (!CurrentFormPage) {
        ForEachTab([&](PAGE_NODE*, TabPayload& tab) {
            CurrentFormPage = FormPageFor(tab.pageIndex);
            startForm = tab.formId;
            return CurrentFormPage == nullptr;
        });
    }
    if (CurrentFormPage)
        CurrentPageIndex = FormPageIndex(CurrentFormPage);

    ShowPageTree(AdvancedFrameRoot, nullptr);
    PlaceFrameRows();
    HideFormPages();
    PrintDebugMessage("Setup: advanced mode shown\n");
    ShowFormTab(startForm);
    if (CurrentFormPage) {
        PreparePage(CurrentFormPage);
        SyncPageWidgets(CurrentFormPage);
        PageSwitched = false;
        ShowWidget(CurrentFormPage);
        ShownFormId = CurrentFormPage->item->formId;
        FocusFirstWidget(CurrentFormPage);
    }
    ModeSwitchItem = CurrentItem;
    MarkSelectedTab();
    // The frame is built and shown first, so that F7 and the simple mode's own button can go back to it.
    if (IsSimpleModeFirst())
        OpenSimpleModePage();
}
