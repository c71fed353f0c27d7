#include "toolkit/widgets/navigation_panel.h"

#include "toolkit/application.h"
#include "toolkit/deferred_call.h"
#include "toolkit/widgets/theme.h"

namespace {

constexpr auto PanelMode = static_cast<LayoutAttr>(407);
constexpr int32_t HighlightInset = 3;

class CPanelSizeCall : public CDeferredCall {
public:
    explicit CPanelSizeCall(CComponent* panel) : panel{panel} {}
    void Run() override
    {
        if (panel->GetWidget())
            panel->OnHeightChanged();
    }

private:
    CComponent* panel;
};

} // namespace

CNavigationPanel::CNavigationPanel(CWidget* parent) : CSetupItemWidget{parent}
{
    CWidget* content = GetContent();
    if (!content)
        return;
    content->SetClipChildren(false);
    // The highlight lies under the items.
    highlight = new CWidget(content);
    area = new CWidget(content);
    if (!area)
        return;
    layout = new CPackLayout;
    if (layout) {
        area->SetLayoutManager(layout);
        layout->Release();
    }
    backgroundColours[VisualState::Focused] = Theme::Raised;
}

void CNavigationPanel::ApplyAttributes(const LAYOUT_ATTRIBUTE* list)
{
    CSetupItemWidget::ApplyAttributes(list);
    CWidget* frame = GetWidget();
    if (!frame || !area || !layout)
        return;
    if (const LAYOUT_ATTRIBUTE* node = FindAttribute(list, PanelMode))
        mode = node->Number();
    layout->SetParameters(ScaleX(GetLayoutParameter(2)), ScaleY(GetLayoutParameter(3)), ScaleX(GetLayoutParameter(4)),
                          ScaleY(GetLayoutParameter(5)));
    layout->SetMode(mode);
    layout->Layout(area);
    if (frame->GetAutoHeight()) {
        area->SetAutoHeight(true);
        if (auto* call = new CPanelSizeCall(this)) {
            area->AddListener(call, WIDGET_CHILDREN_CHANGED);
            call->Release();
        }
        OnHeightChanged();
    } else if (GetContent()) {
        GetContent()->SetHeight(frame->GetHeight());
        area->SetHeight(frame->GetHeight());
    }
}

void CNavigationPanel::SetItemState(ItemState state)
{
    CSetupItemWidget::SetItemState(state);
    if (GetWidget())
        GetWidget()->SetVisible(state != ItemState::Hidden);
}

void CNavigationPanel::ShowHighlight(bool hover)
{
    const ItemImage& picture = stateImages[1];
    if (picture.IsSet()) {
        ShowImage(GetWidget(), picture);
        return;
    }
    const uint32_t hoverColour = backgroundColours[VisualState::Hovered];
    const uint32_t colour =
        hover && !cardFocused && hoverColour ? hoverColour : backgroundColours[VisualState::Focused];
    if (highlight && colour != 0)
        highlight->SetBackgroundColor(colour);
}

void CNavigationPanel::Walk(bool backward)
{
    CWidget* frame = GetWidget();
    if (!frame || !area)
        return;
    // The items are the area's children; a full cycle without a find leaves the focus where it is.
    WalkFocus(area, area->GetDefaultFocus() ? area->GetDefaultFocus() : frame->GetDefaultFocus(), backward, true);
}

void CNavigationPanel::OnWidgetEvent(uint32_t code)
{
    CWidget* frame = GetWidget();
    if (!frame)
        return;
    ItemKeepAlive keep{this};
    switch (code) {
    case WIDGET_EVENT_RELAYOUT:
        if (ReorderParent())
            frame->SendEventUp(code);
        return;
    case WIDGET_EVENT_LEFT:
    case WIDGET_EVENT_RIGHT:
        if (mode == 0)
            frame->SendEventUp(code);
        else
            Walk(code == WIDGET_EVENT_LEFT);
        return;
    case WIDGET_EVENT_TAB:
        if (mode == 1)
            Walk(false);
        else
            frame->SendEventUp(code);
        return;
    case WIDGET_EVENT_FOCUS_IN:
        area->SetDefaultFocus(FocusChainWidget);
        TakeFocusIn(false);
        CallItem(WIDGET_EVENT_RELAYOUT);
        cardFocused = true;
        ShowHighlight(false);
        return;
    case WIDGET_EVENT_FOCUS_OUT: {
        frame->SendEventUp(code);
        uint32_t left = FocusLeft;
        CallItem(WIDGET_EVENT_RELAYOUT, &left);
        cardFocused = false;
        if (stateImages[1].IsSet())
            frame->SetImageVisible(false);
        else if (highlight)
            highlight->SetBackgroundColor(0);
        return;
    }
    case WIDGET_EVENT_POINTER_ENTER:
        cardHovered = true;
        ShowHighlight(true);
        return;
    case WIDGET_EVENT_POINTER_LEAVE:
        cardHovered = false;
        if (cardFocused)
            return;
        if (stateImages[1].IsSet())
            frame->SetImageVisible(false);
        else if (highlight)
            highlight->SetBackgroundColor(0);
        return;
    default:
        frame->SendEventUp(code);
        return;
    }
}

void CNavigationPanel::OnHeightChanged()
{
    CWidget* frame = GetWidget();
    CWidget* content = GetContent();
    if (!frame || !content || !area || !highlight)
        return;
    if (area->GetAutoHeight() && layout) {
        if (layout->GetContentHeight() != lastExtent) {
            lastExtent = layout->GetContentHeight();
            content->SetHeight(std::max(lastExtent, 0));
            area->SetHeight(std::max(lastExtent, 0));
        }
    } else {
        content->SetHeight(frame->GetHeight() - 2 * GetContentInsetY());
        area->SetHeight(content->GetHeight());
    }
    const int32_t height = content->GetHeight() > 5 ? content->GetHeight() - 2 * HighlightInset : 0;
    if (height != 0 || highlight->GetHeight() != 0)
        highlight->SetHeight(height);
}

void CNavigationPanel::OnYChanged()
{
    if (highlight && GetContent())
        highlight->SetY(GetContent()->GetY() + HighlightInset);
}

void CNavigationPanel::OnWidthChanged()
{
    CFramedPanel::OnWidthChanged();
    if (!GetContent() || !area || !highlight)
        return;
    area->SetWidth(GetContent()->GetWidth());
    highlight->SetWidth(GetContent()->GetWidth());
}
