#include "toolkit/widgets/horizontal_list_container.h"

#include "toolkit/application.h"
#include "toolkit/display_scale.h"

const ClassTag CHorizontalListContainer::Tag[] = u"CHorizontalListContainer";

namespace {

constexpr auto SelectOnFocus = static_cast<LayoutAttr>(388);
constexpr auto NoWrap = static_cast<LayoutAttr>(400);

// Whether the item starts left of the viewport, or ends right of it.
bool PastLeft(const CWidget* item, const CWidget* viewport)
{
    return item->GetScreenX() < viewport->GetScreenX();
}

bool PastRight(const CWidget* item, const CWidget* viewport)
{
    return item->GetScreenX() + item->GetWidth() > viewport->GetScreenX() + viewport->GetWidth();
}

} // namespace

CHorizontalListContainer::CHorizontalListContainer(CWidget* parent) : CSetupItemWidget{parent}
{
    SetClassTag(Tag);
    scrollView = new CScrollView(GetContent(), CScrollView::Mode::Both);
    if (!scrollView || !scrollView->GetWidget())
        return;
    scrollView->Release();
    row = new CWidget(scrollView->GetWidget());
    if (!row)
        return;
    scrollView->GetWidget()->NotifyChildAdded(row);
    row->SetAutoSize(true);
    row->SetAutoWidth(true);
    scrollView->SetContent(row);
    layout = new CLinearLayout(CLinearLayout::Orientation::Horizontal);
    if (layout) {
        row->SetLayoutManager(layout);
        layout->Release();
    }
}

void CHorizontalListContainer::ApplyAttributes(const LAYOUT_ATTRIBUTE* list)
{
    CSetupItemWidget::ApplyAttributes(list);
    for (const auto& node : AttributeNodes{list}) {
        if (node.code == SelectOnFocus)
            selectOnFocus = node.Flag();
        else if (node.code == NoWrap)
            noWrap = node.Flag();
    }
    if (layout && row) {
        layout->SetStart(static_cast<int32_t>(GetLayoutParameter(6) * DisplayScaleX));
        layout->SetSpacing(static_cast<int32_t>(GetLayoutParameter(7) * DisplayScaleX));
        layout->Layout(row);
    }
}

void CHorizontalListContainer::Reveal(CWidget* item, int32_t side)
{
    AnimateMove(row, item, GetContent(), static_cast<int32_t>(GetLayoutParameter(7) * DisplayScaleX), 1, side);
}

bool CHorizontalListContainer::Step(bool backward)
{
    CWidget* frame = GetWidget();
    CWidget* viewport = GetContent();
    if (!frame || !viewport)
        return false;
    CWidget* current = frame->GetDefaultFocus();
    CWidget* from = current ? (backward ? current->GetPrevSibling() : current->GetNextSibling()) : nullptr;
    CWidget* candidate = nullptr;
    if (from)
        candidate = backward ? frame->FindPreviousFocusable(from) : frame->FindNextFocusable(from);
    bool wrapped = false;
    if (!candidate) {
        if (noWrap) {
            if (backward && !passingLeft) {
                passingLeft = true;
                frame->SendEventUp(WIDGET_EVENT_LEFT);
                passingLeft = false;
            }
            return false;
        }
        CWidget* end = current && current->GetParent()
                           ? (backward ? current->GetParent()->GetLastChild() : current->GetParent()->GetFirstChild())
                           : (backward ? row->GetLastChild() : row->GetFirstChild());
        if (end)
            candidate = backward ? frame->FindPreviousFocusable(end) : frame->FindNextFocusable(end);
        if (!candidate)
            return false;
        wrapped = true;
    }
    if (row->Contains(candidate)) {
        if (backward != wrapped ? PastLeft(candidate, viewport) : PastRight(candidate, viewport))
            Reveal(candidate, backward != wrapped ? 1 : 2);
    }
    CApplication::GetInstance()->SetFocus(candidate);
    if (selectOnFocus && candidate->GetOwner()) {
        const Ref<CComponent> hold{candidate->GetOwner()};
        candidate->GetOwner()->OnKeyAction(CONTROL_ACTION::Select);
    }
    return true;
}

bool CHorizontalListContainer::OnKeyAction(CONTROL_ACTION action)
{
    using enum CONTROL_ACTION;
    ItemKeepAlive keep{this};
    CWidget* viewport = GetContent();
    switch (action) {
    case Left:
    case Up:
        if (passingLeft)
            return false;
        return Step(true);
    case Right:
    case Down:
        return Step(false);
    case Home: {
        CWidget* found = QueryFocus(6);
        if (!found)
            return false;
        CApplication::GetInstance()->SetFocus(found);
        if (row && row->GetFirstChild() && viewport && PastLeft(row->GetFirstChild(), viewport))
            Reveal(row->GetFirstChild(), 1);
        return true;
    }
    case End: {
        CWidget* found = QueryFocus(5);
        if (!found)
            return false;
        CApplication::GetInstance()->SetFocus(found);
        if (row && viewport && row->Contains(found) && PastRight(found, viewport))
            Reveal(found, 2);
        return true;
    }
    default:
        return false;
    }
}

void CHorizontalListContainer::OnWidgetEvent(uint32_t code)
{
    CWidget* frame = GetWidget();
    if (!frame)
        return;
    ItemKeepAlive keep{this};
    using enum CONTROL_ACTION;
    if (TakeNavigationEvent(code, {Left, Right}))
        return;
    switch (code) {
    case WIDGET_EVENT_FOCUS_IN:
        TakeFocusIn(true);
        return;
    default:
        frame->SendEventUp(code);
        return;
    }
}

void CHorizontalListContainer::OnWidthChanged()
{
    CFramedPanel::OnWidthChanged();
    CWidget* content = GetContent();
    if (!content || !row || !scrollView->GetWidget())
        return;
    if (!row->GetAutoWidth())
        row->SetWidth(content->GetWidth());
    scrollView->GetWidget()->SetWidth(content->GetWidth());
}

void CHorizontalListContainer::OnHeightChanged()
{
    CFramedPanel::OnHeightChanged();
    CWidget* content = GetContent();
    if (!content || !row || !scrollView->GetWidget())
        return;
    if (!row->GetAutoHeight())
        row->SetHeight(content->GetHeight());
    scrollView->GetWidget()->SetHeight(content->GetHeight());
}
