#include "frontend/page_display.h"

#include "frontend/boot_pages.h"
#include "frontend/control_binding.h"
#include "frontend/dialogs/message_box.h"
#include "frontend/dialogs/password_dialog.h"
#include "frontend/dialogs/popup_list.h"
#include "frontend/output_window/output_window_client.h"
#include "frontend/widget_events.h"
#include "toolkit/application.h"
#include "toolkit/compositor.h"
#include "toolkit/desktop.h"
#include "toolkit/focus_manager.h"
#include "toolkit/text_bubble.h"
#include "toolkit/timer_manager.h"
#include "toolkit/widgets/animated_icon.h"
#include "toolkit/widgets/clock_item.h"
#include "toolkit/widgets/date_editor.h"
#include "toolkit/widgets/fade_image.h"
#include "toolkit/widgets/fan_curve_graph.h"
#include "toolkit/widgets/fan_curve_preview.h"
#include "toolkit/widgets/horizontal_list_container.h"
#include "toolkit/widgets/image_button.h"
#include "toolkit/widgets/labeled_state_image.h"
#include "toolkit/widgets/option_list.h"
#include "toolkit/widgets/option_row.h"
#include "toolkit/widgets/option_selector.h"
#include "toolkit/widgets/page_container.h"
#include "toolkit/widgets/progress_bar.h"
#include "toolkit/widgets/reorder_panel.h"
#include "toolkit/widgets/shape_item.h"
#include "toolkit/widgets/sliding_page_container.h"
#include "toolkit/widgets/state_image.h"
#include "toolkit/widgets/static_text.h"
#include "toolkit/widgets/text_button.h"
#include "toolkit/widgets/text_edit.h"
#include "toolkit/widgets/tick_scale.h"
#include "toolkit/widgets/time_editor.h"
#include "toolkit/widgets/toggle_switch.h"
#include "toolkit/widgets/tree_map_item.h"
#include "toolkit/widgets/tree_node_container.h"
#include "toolkit/widgets/velk_setup_page_container.h"
#include "toolkit/widgets/vertical_list_container.h"

PAGE_NODE* ShownPage;
PAGE_ITEM* ShownPageItem;
bool PageSwitched;

namespace {

// The page timer: one widget timer that follows the shown page's frame.
constexpr uint32_t PageTimerTicks = 10;
constexpr uint32_t PageTimerId = 0x50A6E;
int32_t pageTimer = -1;
bool pageTimerUnavailable = false;

// The row of a control group. Its children lie where their styles put them; when the focus enters one of them the
// group's item hears that it was selected, and the row stands for that child in the list above. The keys its
// children leave, Up and Down among them, go on to the list.
class CControlGroupPanel final : public CSetupItemWidget {
public:
    explicit CControlGroupPanel(CWidget* parent) : CSetupItemWidget{parent} {}
    CWidget* GetContentWidget() override { return GetWidget(); }
    void ApplyAttributes(const LAYOUT_ATTRIBUTE* list) override
    {
        CSetupItemWidget::ApplyAttributes(list);
        CWidget* frame = GetWidget();
        if (!frame || !FindAttribute(list, FocusedBorder))
            return;
        if (!mark) {
            mark = new CWidget(frame);
            if (!mark)
                return;
            mark->SetVisible(false);
        }
        mark->SetBackgroundColor(borderColours[VisualState::Focused]);
        mark->SetWidth(ScaleX(FocusMarkWidth));
        mark->SetHeight(frame->GetHeight());
    }
    void OnWidgetEvent(uint32_t code) override
    {
        ItemKeepAlive keep{this};
        if (code == WIDGET_EVENT_FOCUS_IN) {
            ShowFocus(true);
            CallItem(ItemSelected);
            // The list above steps from the row, not from the item inside it.
            TakeFocusIn(false);
            return;
        }
        if (code == WIDGET_EVENT_FOCUS_OUT) {
            ShowFocus(false);
            uint32_t left = FocusLeft;
            CallItem(ItemSelected, &left);
        }
        // A closed popup leaves the row raised above its siblings: the list takes its own order back.
        if (code == WIDGET_EVENT_RELAYOUT)
            ReorderParent();
        // The row's own items do not move the focus: the arrows go on to the list that holds the row.
        DeliverUp(code);
    }

private:
    static constexpr uint32_t ItemSelected = 3;
    static constexpr uint32_t FocusLeft = 3;

    // A row whose style names a border colour for the focused state shows it as a bar at its left while the focus is
    // inside: the row is marked by a shape, not by its shade alone.
    static constexpr LayoutAttr FocusedBorder =
        LayoutAttr::LAYOUT_ATTR_BORDER_NORMAL + static_cast<uint32_t>(VisualState::Focused);
    static constexpr int32_t FocusMarkWidth = 3;

    // The row that holds the focus is raised, when its style gives it a focused background.
    void ShowFocus(bool on)
    {
        CWidget* frame = GetWidget();
        const uint32_t colour = backgroundColours[on ? VisualState::Focused : VisualState::Normal];
        if (frame && backgroundColours[VisualState::Focused] != 0 && frame->GetBackgroundColor() != colour)
            frame->SetBackgroundColor(colour);
        if (mark && mark->GetVisible() != on) {
            mark->SetHeight(frame ? frame->GetHeight() : 0);
            mark->SetVisible(on);
            mark->Invalidate();
        }
    }

    CWidget* mark = nullptr;

protected:
    ~CControlGroupPanel() override = default;
};

template <typename Item>
CSetupItemWidget* Make(CWidget* parent)
{
    return new Item(parent);
}

CSetupItemWidget* MakeClickableRow(CWidget* parent)
{
    return new CClickableOptionRow(parent);
}

struct FactoryRow {
    uint32_t type;
    CSetupItemWidget* (*make)(CWidget* parent);
};

constexpr FactoryRow Factory[] = {
    {WidgetStaticText, Make<CStaticText>},
    {WidgetTextButton, Make<CTextButton>},
    {WidgetToggleSwitch, Make<CToggleSwitch>},
    {WidgetOptionList, Make<COptionList>},
    {WidgetStateImage, Make<CStateImage>},
    {WidgetTextEdit, Make<CTextEdit>},
    {WidgetOptionSelector, Make<COptionSelector>},
    {WidgetTickScale, Make<CTickScale>},
    {WidgetDateEditor, Make<CDateEditor>},
    {WidgetTimeEditor, Make<CTimeEditor>},
    {WidgetProgressBar, Make<CProgressBar>},
    {WidgetClickableOptionRow, MakeClickableRow},
    {WidgetClock, Make<CClock>},
    {WidgetLabeledStateImage, Make<CLabeledStateImage>},
    {WidgetShapeItem, Make<CShapeItem>},
    {WidgetAnimatedIcon, Make<CAnimatedIcon>},
    {WidgetFadeImage, Make<CFadeImage>},
    {WidgetImageButton, Make<CImageButton>},
    {WidgetTreeMapItem, Make<CTreeMapItem>},
    {WidgetPageContainer, Make<CPageContainer>},
    {WidgetVerticalList, Make<CVerticalListContainer>},
    {WidgetHorizontalList, Make<CHorizontalListContainer>},
    {WidgetNavigationPanel, Make<CControlGroupPanel>},
    {WidgetTreeNode, Make<CTreeNodeContainer>},
    {WidgetFanCurveGraph, Make<CFanCurveGraph>},
    {WidgetFanCurvePreview, Make<CFanCurvePreview>},
    {WidgetReorderPanel, Make<CReorderPanel>},
    {WidgetSlidingPageContainer, Make<CSlidingPageContainer>},
    {WidgetSetupPageContainer, Make<CVelkSetupPageContainer>},
};

bool IsPageType(uint32_t type)
{
    return type == WidgetPageContainer || type == WidgetSlidingPageContainer || type == WidgetSetupPageContainer;
}

CWidget* ChildParentOf(const PAGE_NODE* node)
{
    if (!node->parent)
        return CDesktop::GetInstance()->GetWidget();
    const PAGE_NODE* parent = node->parent;
    if (parent->widgetType == WidgetPlain)
        return parent->plain;
    return parent->widget ? parent->widget->GetContentWidget() : nullptr;
}

void ForgetTreeWidgets(PAGE_NODE* node)
{
    node->widget = nullptr;
    node->plain = nullptr;
    for (PAGE_NODE* child = FirstChild(node); child; child = child->next)
        ForgetTreeWidgets(child);
}

// The page timer follows the frame of the page on screen, so that it never fires on a frame that is gone.
void PointPageTimer(CWidget* frame)
{
    if (pageTimerUnavailable || !frame)
        return;
    CTimerManager* timers = CTimerManager::GetInstance();
    if (!timers)
        return;
    if (pageTimer >= 0)
        timers->KillTimer(static_cast<uint32_t>(pageTimer));
    pageTimer = timers->AddWidgetTimer(frame, PageTimerTicks, PageTimerId);
    if (pageTimer < 0)
        pageTimerUnavailable = true;
}

bool IsFocusableLayoutType(uint32_t type)
{
    switch (type) {
    case WidgetTextButton:
    case WidgetToggleSwitch:
    case WidgetOptionList:
    case WidgetTextEdit:
    case WidgetOptionSelector:
    case WidgetClickableOptionRow:
    case WidgetClock:
    case WidgetImageButton:
    case WidgetTreeMapItem:
    case WidgetTreeNode:
        return true;
    default:
        return false;
    }
}

bool IsFocusable(const PAGE_NODE* node)
{
    if (!node->HasItem())
        return false;
    const PAGE_ITEM* item = node->item;
    if (item->origin == ItemOrigin::LayoutRow) {
        if (item->classCode == ItemClass::NeverFocused || item->classCode == ItemClass::NeverFocusedToo)
            return false;
        return IsFocusableLayoutType(node->widgetType);
    }
    const SETUP_CONTROL_RECORD* control = item->Control();
    if (!control)
        return false;
    const bool readOnly = control->flags & ControlReadOnly;
    switch (item->classCode) {
    case ItemClass::ControlPrompt:
        return !readOnly && (control->type == ControlType::Submenu || control->type == ControlType::StaticLink ||
                             control->type == ControlType::Password || control->type == ControlType::Action);
    case ItemClass::ControlValue:
        switch (control->type) {
        case ControlType::Text:
        case ControlType::Date:
        case ControlType::Time:
        case ControlType::Subtitle:
        case ControlType::Action:
            return false;
        default:
            return !readOnly;
        }
    case ItemClass::PromptLike:
        return true;
    default:
        return false;
    }
}

} // namespace

CWidget* NodeFrame(const PAGE_NODE* node)
{
    if (!node)
        return nullptr;
    if (node->widgetType == WidgetPlain)
        return node->plain;
    return node->widget ? node->widget->GetWidget() : nullptr;
}

uint32_t PageWidgetId(const PAGE_NODE* page)
{
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(page->item));
}

CSetupItemWidget* CreateNodeWidget(PAGE_NODE* node, CWidget* parent)
{
    if (node->widgetType == WidgetPlain) {
        auto* plain = new CWidget(nullptr);
        if (plain) {
            CDesktop* desktop = CDesktop::GetInstance();
            plain->SetWidth(static_cast<int32_t>(desktop->screenWidth));
            plain->SetHeight(static_cast<int32_t>(desktop->screenHeight));
            if (parent)
                parent->AddChild(plain);
        }
        node->plain = plain;
        return nullptr;
    }
    for (const auto& row : Factory) {
        if (row.type != node->widgetType)
            continue;
        CSetupItemWidget* item = row.make(parent);
        if (!item)
            return nullptr;
        // The widget tree holds the item from here on.
        item->Release();
        if (!item->GetWidget())
            return nullptr;
        return item;
    }
    return nullptr;
}

void CreatePageWidgets(PAGE_NODE* node)
{
    if (!node)
        return;
    CWidget* parent = ChildParentOf(node);
    if (!parent)
        return;
    if (!NodeFrame(node)) {
        CSetupItemWidget* item = CreateNodeWidget(node, parent);
        if (node->widgetType != WidgetPlain)
            node->widget = item;
    }
    if (IsPageType(node->widgetType) && node->widget)
        node->widget->GetWidget()->SetId(PageWidgetId(node));
    if (!NodeFrame(node))
        return;
    for (PAGE_NODE* child = FirstChild(node); child; child = child->next)
        CreatePageWidgets(child);
}

void BindNodeWidget(PAGE_NODE* node)
{
    CSetupItemWidget* widget = node->widget;
    if (!widget)
        return;
    widget->SetUserData(reinterpret_cast<uint64_t>(node->item));
    if (node->styleList)
        widget->ApplyAttributes(node->styleList);
    // A link is one row high whatever the name it carries, such as a boot option's.
    if (node->widgetType == WidgetTextButton && node->lookupId == LookupLink)
        static_cast<CTextButton*>(widget)->CutLongText();
    const bool engineText =
        node->HasItem() && node->item->origin == ItemOrigin::EngineControl && node->widgetType == WidgetStaticText;
    if (node->actionFlag || engineText)
        widget->SetItemCallback(HandleWidgetEvent);
}

void BindPageWidgets(PAGE_NODE* node, BindMode mode)
{
    if (!node)
        return;
    if (node->widgetType != WidgetPlain) {
        if (mode == BindMode::Bind)
            BindNodeWidget(node);
        else
            SyncNodeValue(node);
    }
    for (PAGE_NODE* child = FirstChild(node); child; child = child->next)
        BindPageWidgets(child, mode);
}

void SyncNodeValue(PAGE_NODE* node)
{
    CSetupItemWidget* widget = node->widget;
    if (!widget)
        return;
    if (node->layoutKind != LayoutKind::None) {
        void* data = FormatNodeValue(node);
        widget->SetLayoutKind(node->layoutKind);
        widget->SetLayoutData(data);
    }
    SyncNodePrompt(node);
    SyncNodeFocusable(node);
    SyncNodeEnabled(node);
}

void SyncNodePrompt(PAGE_NODE* node)
{
    if (node->valueKind == ItemValueKind::ITEM_VALUE_NONE || !node->HasItem())
        return;
    uint32_t length = 0;
    char16_t* text = GetNodeTexts(node->item, &length);
    if (!node->widget) {
        FreePoolBuffer(text);
        return;
    }
    node->widget->SetValueKind(node->valueKind);
    // A missing text leaves the widget's old one.
    if (text)
        node->widget->SetValue(text, length);
}

void SyncNodeEnabled(PAGE_NODE* node)
{
    const uint8_t state = GetControlGreyState(node->HasItem() ? node->item : nullptr);
    if (node->HasItem())
        node->item->greyState = state;
    if (!node->widget)
        return;
    node->widget->SetItemState(static_cast<ItemState>(state));
    node->widget->RegisterFocus();
}

void SyncNodeFocusable(PAGE_NODE* node)
{
    if (node->widget)
        node->widget->SetFocusable(IsFocusable(node));
}

void SyncPageWidgets(PAGE_NODE* node)
{
    if (!node)
        return;
    const uint8_t state = node->dirty;
    node->dirty = DirtyNone;
    switch (state) {
    case DirtyNone:
        if (PageSwitched && node->widget)
            node->widget->RegisterFocus();
        break;
    case DirtyEnabled:
        SyncNodeEnabled(node);
        break;
    case DirtyText:
        SyncNodePrompt(node);
        SyncNodeEnabled(node);
        break;
    case DirtyValue:
        SyncNodeValue(node);
        break;
    case DirtyRebuild: {
        CApplication* application = CApplication::GetInstance();
        if (!PageSwitched)
            application->ClearFocusables();
        application->ClearPointerHover();
        const bool wasShown = node == ShownPage;
        DetachPageWidgets(node);
        CreatePageWidgets(node);
        BindPageWidgets(node, BindMode::Bind);
        BindPageWidgets(node, BindMode::SyncValues);
        if (wasShown)
            PointPageTimer(NodeFrame(node));
        return;
    }
    default:
        break;
    }
    for (PAGE_NODE* child = FirstChild(node); child; child = child->next)
        SyncPageWidgets(child);
}

void ClearNodeWidgets(PAGE_NODE* node)
{
    for (PAGE_NODE* child = FirstChild(node); child; child = child->next)
        ForgetTreeWidgets(child);
}

void DetachPageWidgets(PAGE_NODE* node)
{
    if (!node)
        return;
    if (CWidget* frame = NodeFrame(node)) {
        // Its items are freed next: no focus may stay with a widget that would then report to them.
        CApplication::GetInstance()->ForgetFocusablesWithin(frame);
        if (CWidget* parent = frame->GetParent())
            parent->RemoveChild(frame);
        else if (node->widgetType == WidgetPlain)
            frame->Release();
    }
    node->widget = nullptr;
    node->plain = nullptr;
    ClearNodeWidgets(node);
}

void ShowPageTree(PAGE_NODE* page, PAGE_ITEM* focus)
{
    if (!page)
        return;
    CCompositor* compositor = CCompositor::GetInstance();
    CApplication* application = CApplication::GetInstance();
    if (CWidget* bubble = compositor->bubbleWidget) {
        bubble->SendToBack();
        bubble->Invalidate();
    }
    PageSwitched = false;

    CWidget* layer = CDesktop::GetInstance()->GetWidget();
    CWidget* onLayer = nullptr;
    for (CWidget* child = layer ? layer->GetFirstChild() : nullptr; child; child = child->GetNextSibling()) {
        if (child->GetId() == PageWidgetId(page) && NodeFrame(page) == child) {
            onLayer = child;
            break;
        }
    }
    if (!onLayer) {
        CreatePageWidgets(page);
        BindPageWidgets(page, BindMode::Bind);
        PageSwitched = true;
    } else {
        onLayer->BringToFront();
        if (page->item != ShownPageItem)
            PageSwitched = true;
    }
    if (PageSwitched) {
        application->CancelPointerCapture();
        application->ClearFocusables();
    }
    SyncPageWidgets(page);
    // The focus below can select a tab, whose page ends its own switch; this page's switch is remembered first.
    const bool switched = PageSwitched;

    CWidget* frame = NodeFrame(page);
    if (frame)
        PointPageTimer(frame);
    if (HasItem(focus)) {
        PAGE_NODE* target = FindNodeByItem(focus, page);
        if (CWidget* widget = NodeFrame(target))
            application->SetFocus(widget);
    }
    if (CFocusManager* manager = CSetupItemWidget::FocusManager())
        manager->EnsureFocus();
    if (onLayer && switched && frame)
        compositor->AddDirtyRect(frame);
    compositor->defaultKeyWidget = frame;
    ShownPage = page;
    ShownPageItem = page->item;
    PageSwitched = false;
    FollowShownPage(page == MessageBoxPage || page == PasswordPage || page == PopupListPage || page == StartPageRoot);
}

void MarkPageForRefresh(PAGE_NODE* node)
{
    if (!node)
        return;
    for (PAGE_NODE* child = FirstChild(node); child; child = child->next) {
        if (child->layoutKind != LayoutKind::None || child->widgetType == WidgetNavigationPanel)
            child->Raise(DirtyValue);
        if (child->widgetType == WidgetSetupPageContainer && child->dirty == DirtyNone)
            child->Raise(DirtyEnabled);
        if (child->valueKind != ItemValueKind::ITEM_VALUE_NONE && child->HasItem()) {
            uint32_t length = 0;
            char16_t* text = GetNodeTexts(child->item, &length);
            if (text && length != 0) {
                FreePoolBuffer(child->item->text);
                child->item->text = text;
                child->item->textLength = length;
                child->Raise(DirtyText);
            } else {
                FreePoolBuffer(text);
            }
        }
        MarkPageForRefresh(child);
    }
}

void MarkOptionValuesForRefresh(PAGE_NODE* node)
{
    ForEachNode(node, [](PAGE_NODE* child) {
        if (child->layoutKind != LayoutKind::None && child->lookupId == LookupOneOfValue)
            child->Raise(DirtyValue);
    });
}

void MarkEditValuesForRefresh(PAGE_NODE* node)
{
    ForEachNode(node, [](PAGE_NODE* child) {
        if (child->layoutKind != LayoutKind::None && child->lookupId == LookupEditValue) {
            child->Raise(DirtyValue);
            if (child->parent)
                child->parent->Raise(DirtyText);
        }
    });
}

void RefreshShownPages()
{
    if (!ShownPage)
        return;
    MarkPageForRefresh(ShownPage);
    SyncPageWidgets(ShownPage);
}
