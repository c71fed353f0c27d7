#include "toolkit/widgets/sliding_bar.h"

#include "toolkit/application.h"
#include "toolkit/widgets/theme.h"

namespace {

constexpr uint32_t SlideMs = 700;

} // namespace

CSlidingBar::CSlidingBar(CWidget* parent) : CSetupItemWidget{parent}
{
    items = new CWidget(GetContent());
    if (items) {
        items->SetVisible(false);
        layout = new CLinearLayout(CLinearLayout::Orientation::Vertical);
        if (layout) {
            items->SetLayoutManager(layout);
            layout->Release();
        }
    }
    slide.reset(new CAnimation(SlideMs, EaseInCubic, this, SlideId));
    if (CWidget* frame = GetWidget()) {
        frame->SetVisible(true);
        frame->SetAcceptsPointer(true);
    }
}

CSlidingBar::~CSlidingBar()
{
    slide.reset();
}

void CSlidingBar::ApplyAttributes(const LAYOUT_ATTRIBUTE* list)
{
    CSetupItemWidget::ApplyAttributes(list);
    if (!items || !layout)
        return;
    const bool row = GetLayoutParameter(0) == 1;
    layout->SetOrientation(row ? 0 : 1);
    layout->SetStart(row ? ScaleX(GetLayoutParameter(6)) : ScaleY(GetLayoutParameter(6)));
    layout->SetSpacing(row ? ScaleX(GetLayoutParameter(7)) : ScaleY(GetLayoutParameter(7)));
    layout->Layout(items);
    ShowImage(items, stateImages[0]);
}

void CSlidingBar::RegisterItems(bool enabled)
{
    for (CWidget* child = items ? items->GetFirstChild() : nullptr; child; child = child->GetNextSibling())
        CApplication::GetInstance()->RegisterFocusable(child, enabled);
}

void CSlidingBar::Slide(bool in)
{
    CWidget* frame = GetWidget();
    if (!frame || !slide)
        return;
    slidingIn = in;
    animating = true;
    startX = in ? homeX + frame->GetWidth() : homeX;
    startY = homeY;
    endX = in ? homeX : homeX + frame->GetWidth();
    endY = homeY;
    slide->Start();
}

void CSlidingBar::OnPointerEnter(const PointerEvent& event)
{
    CWidget* frame = GetWidget();
    if (!frame || animating || shown)
        return;
    if (event.x < frame->GetWidth() - CornerSize || event.y > CornerSize)
        return;
    if (firstSlide) {
        homeX = frame->GetX();
        homeY = frame->GetY();
        firstSlide = false;
    }
    Slide(true);
    shown = true;
    RegisterItems(true);
}

void CSlidingBar::OnPointerLeave(const PointerEvent& event)
{
    CWidget* frame = GetWidget();
    if (!frame || animating || !shown || !frame->GetParent())
        return;
    const int32_t screenX = event.x + frame->GetScreenX();
    if (screenX >= frame->GetParent()->GetScreenX() + homeX)
        return;
    Slide(false);
    shown = false;
    RegisterItems(false);
}

void CSlidingBar::OnAnimationProgress(uint32_t id, double progress)
{
    if (id != SlideId) {
        CSetupItemWidget::OnAnimationProgress(id, progress);
        return;
    }
    CWidget* frame = GetWidget();
    if (!frame)
        return;
    frame->SetX(static_cast<int32_t>(startX + (endX - startX) * progress));
    frame->SetY(static_cast<int32_t>(startY + (endY - startY) * progress));
    frame->SetVisible(true);
    if (items)
        items->SetVisible(true);
}

void CSlidingBar::OnAnimationEnd(uint32_t id)
{
    if (id != SlideId)
        return;
    CWidget* frame = GetWidget();
    if (!frame)
        return;
    frame->SetX(homeX);
    frame->SetY(homeY);
    animating = false;
    if (!slidingIn) {
        // Only the items go: the frame stays, so that the pointer can find the corner again.
        if (items)
            items->SetVisible(false);
        if (CFocusManager* manager = FocusManager())
            manager->EnsureFocus();
    }
}

bool CSlidingBar::OnKeyAction(CONTROL_ACTION action)
{
    CWidget* frame = GetWidget();
    CWidget* current = frame ? frame->GetDefaultFocus() : nullptr;
    if (!current || (action != CONTROL_ACTION::Up && action != CONTROL_ACTION::Down))
        return false;
    CWidget* from = action == CONTROL_ACTION::Up ? current->GetPrevSibling() : current->GetNextSibling();
    CWidget* found = !from                          ? nullptr
                     : action == CONTROL_ACTION::Up ? frame->FindPreviousFocusable(from)
                                                    : frame->FindNextFocusable(from);
    if (!found)
        return false;
    CApplication::GetInstance()->SetFocus(found);
    return true;
}

void CSlidingBar::OnWidgetEvent(uint32_t code)
{
    CWidget* frame = GetWidget();
    if (!frame)
        return;
    ItemKeepAlive keep{this};
    using enum CONTROL_ACTION;
    if (TakeNavigationEvent(code, {Up, Down}))
        return;
    switch (code) {
    case WIDGET_EVENT_FOCUS_IN:
        TakeFocusIn(false);
        return;
    default:
        frame->SendEventUp(code);
        return;
    }
}

void CSlidingBar::OnWidthChanged()
{
    CFramedPanel::OnWidthChanged();
    if (items && GetContent())
        items->SetWidth(GetContent()->GetWidth());
}

void CSlidingBar::OnHeightChanged()
{
    CFramedPanel::OnHeightChanged();
    if (items && GetContent())
        items->SetHeight(GetContent()->GetHeight());
}
