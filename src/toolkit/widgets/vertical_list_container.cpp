#include "toolkit/widgets/vertical_list_container.h"

#include "toolkit/application.h"
#include "toolkit/display_scale.h"
#include "toolkit/focus_manager.h"

const ClassTag CVerticalListContainer::Tag[] = u"CVerticalListContainer";

namespace {

bool IsInside(const CWidget* widget, const CWidget* ancestor)
{
    return widget && ancestor && ancestor != widget && ancestor->Contains(widget);
}

} // namespace

CVerticalListContainer::CVerticalListContainer(CWidget* parent) : CSetupItemWidget{parent}
{
    SetClassTag(Tag);
    scrollView = new CScrollView(GetContent(), CScrollView::Mode::Vertical);
    if (!scrollView || !scrollView->GetWidget())
        return;
    scrollView->Release();
    listContent = new CWidget(scrollView->GetWidget());
    if (!listContent)
        return;
    scrollView->GetWidget()->NotifyChildAdded(listContent);
    listContent->SetAutoHeight(true);
    scrollView->SetContent(listContent);
    layout = new CLinearLayout(CLinearLayout::Orientation::Vertical);
    if (layout) {
        listContent->SetLayoutManager(layout);
        layout->Release();
    }
}

int32_t CVerticalListContainer::Margin(double scale) const
{
    return static_cast<int32_t>(GetLayoutParameter(7) * scale);
}

void CVerticalListContainer::ApplyAttributes(const LAYOUT_ATTRIBUTE* list)
{
    CSetupItemWidget::ApplyAttributes(list);
    if (!layout || !listContent)
        return;
    layout->SetStart(static_cast<int32_t>(GetLayoutParameter(6) * DisplayScaleX));
    layout->SetSpacing(static_cast<int32_t>(GetLayoutParameter(7) * DisplayScaleX));
    layout->Layout(listContent);
}

void CVerticalListContainer::OnWidthChanged()
{
    CFramedPanel::OnWidthChanged();
    CWidget* content = GetContent();
    if (!content || !listContent || !scrollView->GetWidget())
        return;
    if (!listContent->GetAutoWidth())
        listContent->SetWidth(content->GetWidth());
    scrollView->GetWidget()->SetWidth(content->GetWidth());
}

void CVerticalListContainer::OnHeightChanged()
{
    CFramedPanel::OnHeightChanged();
    CWidget* content = GetContent();
    if (!content || !listContent || !scrollView->GetWidget())
        return;
    if (!listContent->GetAutoHeight())
        listContent->SetHeight(content->GetHeight());
    scrollView->GetWidget()->SetHeight(content->GetHeight());
}

bool CVerticalListContainer::StepFocus(bool up)
{
    CWidget* frame = GetWidget();
    CWidget* viewport = GetContent();
    CWidget* current = frame ? frame->GetDefaultFocus() : nullptr;
    if (!current || !viewport)
        return true;
    CWidget* row = up ? (current->GetPrevSibling() ? frame->FindPreviousFocusable(current->GetPrevSibling()) : nullptr)
                      : (current->GetNextSibling() ? frame->FindNextFocusable(current->GetNextSibling()) : nullptr);
    if (!row)
        return ToEnd(!up, false);
    if (IsInside(row, listContent)) {
        if (up && row->GetScreenY() < viewport->GetScreenY())
            AnimateMove(listContent, row, viewport, Margin(DisplayScaleY), 0, 1);
        else if (!up && row->GetScreenY() + row->GetHeight() > viewport->GetScreenY() + viewport->GetHeight())
            AnimateMove(listContent, row, viewport, Margin(DisplayScaleY), 0, 2);
    }
    CApplication::GetInstance()->SetFocus(row);
    return !up;
}

bool CVerticalListContainer::Page(bool up)
{
    CWidget* frame = GetWidget();
    if (!frame || !listContent || listContent->GetHeight() < frame->GetHeight())
        return true;
    const int32_t frameTop = frame->GetScreenY();
    const int32_t frameBottom = frameTop + frame->GetHeight();
    int32_t page = frame->GetHeight();
    for (CWidget* child = listContent->GetFirstChild(); child; child = child->GetNextSibling()) {
        const int32_t top = child->GetScreenY();
        const int32_t bottom = top + child->GetHeight();
        if (up && top < frameTop && bottom > frameTop) {
            page -= bottom - frameTop;
            break;
        }
        if (!up && top < frameBottom && bottom > frameBottom) {
            page = top - frameTop;
            break;
        }
    }
    if (up) {
        const int32_t offset = std::min(-listContent->GetY(), page);
        if (offset == 0)
            return true;
        listContent->SetY(listContent->GetY() + offset);
    } else {
        const int32_t rest = listContent->GetHeight() + listContent->GetY() - page;
        if (rest <= 0)
            return true;
        if (page >= rest)
            page = listContent->GetHeight() + listContent->GetY() - frame->GetHeight();
        listContent->SetY(listContent->GetY() - page);
    }
    for (CWidget* child = listContent->GetFirstChild(); child; child = child->GetNextSibling()) {
        CWidget* row = frame->FindNextFocusable(child);
        if (row && row->GetScreenY() > frame->GetScreenY() &&
            row->GetScreenY() < frame->GetScreenY() + frame->GetHeight()) {
            CApplication::GetInstance()->SetFocus(row);
            break;
        }
    }
    return true;
}

bool CVerticalListContainer::ToEnd(bool last, bool onlyRefresh)
{
    CWidget* frame = GetWidget();
    CWidget* viewport = GetContent();
    if (!frame || !listContent || !viewport)
        return true;
    CWidget* end = last ? listContent->GetLastChild() : listContent->GetFirstChild();
    while (end && !end->GetVisible())
        end = last ? end->GetPrevSibling() : end->GetNextSibling();
    if (!end)
        return true;
    if (listContent->GetHeight() > viewport->GetHeight())
        AnimateMove(listContent, end, viewport, Margin(last ? DisplayScaleY : DisplayScaleX), 0, last ? 2 : 1);
    CWidget* row = last ? frame->FindPreviousFocusable(end) : frame->FindNextFocusable(end);
    if (!row)
        return true;
    if (onlyRefresh) {
        // Refreshes the row's look without moving the focus.
        row->OnFocusIn();
        row->OnFocusOut();
    } else {
        CApplication::GetInstance()->SetFocus(row);
    }
    return true;
}

bool CVerticalListContainer::OnKeyAction(CONTROL_ACTION action)
{
    using enum CONTROL_ACTION;
    ItemKeepAlive keep{this};
    switch (action) {
    case Up:
        return StepFocus(true);
    case Down:
        return StepFocus(false);
    case PageUp:
        return Page(true);
    case PageDown:
        return Page(false);
    case Home:
        return ToEnd(false, false);
    case End:
        return ToEnd(true, false);
    default:
        if (action == RefreshLastRow)
            return ToEnd(true, true);
        return false;
    }
}

void CVerticalListContainer::ShowFocused()
{
    CWidget* viewport = GetContent();
    CFocusManager* manager = FocusManager();
    CWidget* focused = manager ? manager->FocusedWidget() : nullptr;
    if (!viewport || !IsInside(focused, listContent))
        return;
    const int32_t margin = Margin(DisplayScaleY);
    if (focused->GetScreenY() + focused->GetHeight() > viewport->GetScreenY() + viewport->GetHeight())
        MoveNow(listContent, focused, viewport, margin, 2);
    else if (focused->GetScreenY() < viewport->GetScreenY())
        MoveNow(listContent, focused, viewport, margin, 1);
}

void CVerticalListContainer::OnWidgetEvent(uint32_t code)
{
    CWidget* frame = GetWidget();
    if (!frame)
        return;
    ItemKeepAlive keep{this};
    using enum CONTROL_ACTION;
    if (TakeNavigationEvent(code, {Up, Down, PageUp, PageDown, Home, End}))
        return;
    switch (code) {
    case WIDGET_EVENT_RELAYOUT:
        ReorderParent();
        frame->SendEventUp(code);
        frame->Invalidate();
        return;
    case WIDGET_EVENT_SHOW_FOCUSED:
        ShowFocused();
        return;
    case WIDGET_EVENT_FOCUS_IN:
        TakeFocusIn(true);
        return;
    case WIDGET_EVENT_FOCUS_OUT:
        return;
    default:
        frame->SendEventUp(code);
        return;
    }
}
