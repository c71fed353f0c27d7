#include "engine/forms/controls/list_box_control.h"

#include "common/format.h"
#include "common/pool.h"
#include "engine/forms/conditions.h"
#include "engine/forms/controls/control_classes.h"
#include "engine/forms/controls/question_control.h"
#include "engine/forms/ifr_fields.h"
#include "engine/forms/setup_model.h"
#include "engine/post/key_actions.h"
#include "engine/text/display_width.h"
#include "engine/text/strings.h"
#include "engine/text/text_output.h"
#include "engine/text/text_screen.h"
#include "engine/text_pages/application.h"

#include <algorithm>

namespace {

constexpr char16_t EarlierMark = u'\u25C4';
constexpr char16_t LaterMark = u'\u25BA';

LIST_BOX_CONTROL& Bar(UI_OBJECT* object)
{
    return *static_cast<LIST_BOX_CONTROL*>(object);
}

bool CountsAsTab(const SETUP_PAGE_RECORD* page)
{
    return IsLivePage(page) && page->pageId != 0;
}

EFI_GUID FormSetGuidOf(const SETUP_PAGE_RECORD& page)
{
    const auto index = page.formSetIndex;
    return index < SetupData.formSets.size() && SetupData.formSets[index] ? SetupData.formSets[index]->guid
                                                                          : EFI_GUID{};
}

void AppendTab(LIST_BOX_CONTROL& control, const SETUP_PAGE_RECORD& page, size_t capacity)
{
    if (control.tabCount >= capacity)
        return;
    if (page.pageId == control.record.pageId)
        control.currentTab = control.tabCount;
    control.tabs[control.tabCount++] = {page.handle, page.pageId, page.title};
}

const SETUP_PAGE_RECORD* PageById(uint16_t id)
{
    for (const SETUP_PAGE_RECORD* page : SetupData.pages) {
        if (page && page->pageId == id)
            return page;
    }
    return nullptr;
}

EFI_STATUS LoadListBox(UI_OBJECT* object, const void* record)
{
    return BuildTabList(Bar(object), static_cast<const SETUP_CONTROL_RECORD*>(record));
}

EFI_STATUS ReleaseListBox(UI_OBJECT* object, bool free)
{
    FreePoolBuffer(Bar(object).tabs);
    Bar(object).tabs = nullptr;
    return ControlObjectMethods.Release(object, free);
}

struct TabGroup {
    uint16_t first = 0;
    uint16_t index = 0;
    uint16_t breaks = 0;
    uint16_t count = 0;
};

int32_t TabCells(const LIST_BOX_CONTROL& control, uint16_t tab, int32_t available)
{
    const WideString title = GetHiiString(control.tabs[tab].handle, control.tabs[tab].title);
    const auto cells = static_cast<int32_t>(GetTextColumns(title)) + 2;
    return std::min(cells, available);
}

// The tabs fall into groups that each fit the bar; the group of the current tab is shown.
TabGroup GroupTabs(const LIST_BOX_CONTROL& control)
{
    const int32_t available = control.barWidth - 2;
    TabGroup shown;
    uint16_t first = 0;
    uint16_t breaks = 0;
    int32_t used = 0;
    bool pastCurrent = false;
    for (uint16_t tab = 0; tab < control.tabCount; ++tab) {
        const int32_t cells = TabCells(control, tab, available);
        if (used + cells > available && tab > first) {
            ++breaks;
            if (pastCurrent)
                break;
            first = tab;
            used = 2; // the left mark
        }
        used += cells;
        if (tab == control.currentTab) {
            shown.first = first;
            shown.index = breaks;
            pastCurrent = true;
        }
        if (pastCurrent && first == shown.first)
            shown.count = static_cast<uint16_t>(tab - first + 1);
    }
    shown.breaks = breaks;
    return shown;
}

EFI_STATUS PaintTabBar(UI_OBJECT* object)
{
    LIST_BOX_CONTROL& control = Bar(object);
    const uint8_t base = control.Attribute();
    for (int32_t x = 0; x < control.barWidth; ++x)
        WriteTextAt(control.left + x, control.top, u" ", base);
    const uint8_t condition = EvaluateControlCondition(control.record);
    if (condition != ControlActive && condition != ControlGrayedOut)
        return EFI_UNSUPPORTED;
    if (control.tabCount == 0) {
        MarkControlRows(control);
        return EFI_SUCCESS;
    }
    const TabGroup group = GroupTabs(control);
    control.groupFirst = group.first;
    control.groupIndex = group.index;
    control.groupBreaks = group.breaks;
    control.groupTabs = group.count;
    const uint8_t current = static_cast<uint8_t>(control.currentForeground | control.currentBackground);
    if (group.index > 0 && !control.subPage)
        WriteTextAt(control.left, control.top, FormatText(u"%c ", EarlierMark), base);
    int32_t column = control.left + 1 + (group.index > 0 ? 1 : 0);
    const int32_t end = control.left + control.barWidth;
    for (uint16_t tab = group.first; tab < group.first + group.count; ++tab) {
        const WideString title = GetHiiString(control.tabs[tab].handle, control.tabs[tab].title);
        if (!title)
            return EFI_OUT_OF_RESOURCES;
        const bool isCurrent = tab == control.currentTab;
        if (control.subPage && !isCurrent)
            continue;
        const WideString text = FormatText(u" %s ", FitText(title.View(), end - column - 2, end - column - 5));
        WriteTextAt(column, control.top, text, isCurrent ? current : base);
        column += static_cast<int32_t>(GetTextColumns(text));
        if (column >= end)
            break;
    }
    if (group.breaks > group.index && !control.subPage)
        WriteTextAt(TextScreen.columns - 1, control.top, WideView{&LaterMark, 1}, base);
    MarkControlRows(control);
    return condition == ControlGrayedOut ? static_cast<EFI_STATUS>(ControlGrayedOut) : EFI_SUCCESS;
}

EFI_STATUS ProcessTabBarAction(UI_OBJECT* object, ACTION_OBJECT* actions)
{
    LIST_BOX_CONTROL& control = Bar(object);
    const ACTION_RECORD& action = actions->current;
    if (action.kind != ACTION_KEY || !ActivePage() || IsPageInactive(ActivePageIndex()))
        return EFI_UNSUPPORTED;
    const CONTROL_ACTION mapped = MapKeyToAction(action.key);
    if (mapped != CONTROL_ACTION::Left && mapped != CONTROL_ACTION::Right)
        return EFI_UNSUPPORTED;
    // Nothing to move between on a sub-page, or without tabs.
    if (control.subPage || control.tabCount == 0)
        return EFI_SUCCESS;
    if (mapped == CONTROL_ACTION::Left)
        control.currentTab = control.currentTab == 0 ? control.tabCount - 1 : control.currentTab - 1;
    else
        control.currentTab = static_cast<uint16_t>((control.currentTab + 1) % control.tabCount);
    auto* data = static_cast<PAGE_CALLBACK_DATA*>(control.cookie);
    if (data && control.notify) {
        data->page = control.tabs[control.currentTab].pageId;
        control.notify(control.container, &control, data);
    }
    return EFI_SUCCESS;
}

EFI_STATUS FocusAlways(UI_OBJECT* object, bool focus)
{
    return SetFocusFlag(object, focus);
}

EFI_STATUS ResizeBar(UI_OBJECT* object, uint16_t width, uint16_t height)
{
    const uint16_t bar = width > 2 ? static_cast<uint16_t>(width - 2) : 0;
    Bar(object).barWidth = static_cast<uint8_t>(std::min<uint16_t>(bar, UINT8_MAX));
    return ControlObjectMethods.Resize(object, bar, height);
}

EFI_STATUS SetBarWidth(UI_OBJECT* object, uint16_t width)
{
    Bar(object).barWidth = static_cast<uint8_t>(width > 2 ? std::min(width - 2, 255) : 0);
    return EFI_SUCCESS;
}

EFI_STATUS MeasureNothing(UI_OBJECT*, UI_OBJECT*, uint16_t*)
{
    return EFI_UNSUPPORTED;
}

EFI_STATUS ConstructListBox(UI_OBJECT** object)
{
    return ConstructControl(object, sizeof(LIST_BOX_CONTROL), &ListBoxControlMethods);
}

} // namespace

LIST_BOX_METHOD_TABLE ListBoxControlMethods{
    {{ConstructListBox, ReleaseListBox, LoadListBox, PaintTabBar, ProcessTabBarAction, SetObjectNotify},
     FocusAlways,
     ControlObjectMethods.MoveTo,
     ResizeBar,
     ControlObjectMethods.SetColors,
     MeasureNothing},
    SetBarWidth,
};

FormSetTabOrder TabOrder;

EFI_STATUS BuildTabList(LIST_BOX_CONTROL& control, const SETUP_CONTROL_RECORD* record)
{
    EFI_STATUS status = EFI_UNSUPPORTED;
    if (record)
        status = ControlObjectMethods.LoadRecord(&control, record);
    FreePoolBuffer(control.tabs);
    control.tabs = nullptr;
    control.subPage = 0;
    control.tabCount = 0;
    control.currentTab = 0;
    // Enough room for every page, whatever the order mode adds: a tab is never written past the array.
    const size_t capacity = SetupData.pages.size() * (TabOrder.enabled ? TabOrder.entries.size() + 1 : 1);
    control.tabs = static_cast<PAGE_TAB*>(AllocZeroedPool(std::max<size_t>(capacity, 1) * sizeof(PAGE_TAB)));
    if (!control.tabs)
        return EFI_OUT_OF_RESOURCES;
    if (TabOrder.enabled) {
        for (const FORMSET_TAB_ORDER_ENTRY& entry : TabOrder.entries) {
            for (const SETUP_PAGE_RECORD* page : SetupData.pages) {
                if (CountsAsTab(page) && page->parentPageId == 0 && page->formId == entry.formId &&
                    FormSetGuidOf(*page) == entry.formSet && (!entry.handle || entry.handle == page->handle) &&
                    !(page->flags & PageTopLevel))
                    AppendTab(control, *page, capacity);
            }
        }
    }
    for (const SETUP_PAGE_RECORD* page : SetupData.pages) {
        if (!CountsAsTab(page))
            continue;
        if (page->parentPageId == 0) {
            if (!(page->flags & PageTopLevel) && !TabOrder.enabled)
                AppendTab(control, *page, capacity);
        } else if (page->pageId == control.record.pageId) {
            // A sub-page shows the tab of its top page. The climb stops at a missing or circular parent.
            const SETUP_PAGE_RECORD* top = page;
            for (size_t steps = 0; top && top->parentPageId != 0 && steps < SetupData.pages.size(); ++steps)
                top = PageById(top->parentPageId);
            control.subPage = 1;
            for (uint16_t tab = 0; top && tab < control.tabCount; ++tab) {
                if (control.tabs[tab].pageId == top->pageId)
                    control.currentTab = tab;
            }
        }
    }
    control.record.help = GetHelpToken(control.record.questionOp);
    control.focus = 0;
    control.currentForeground = ControlColor(3);
    control.currentBackground = ControlColor(4);
    control.foreground = ControlColor(14);
    control.background = ControlColor(15);
    return status;
}
