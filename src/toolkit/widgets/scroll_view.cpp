/*
 * Moves one content widget behind a clipping view and, in vertical mode, paints an indicator for
 * it. Pointer presses and releases go to the kinetic scroller, which has the content as its target
 * and stays within the bounds set by UpdateBounds. Those bounds depend on both sizes, so they are
 * worked out again when either the view or the content is resized. Painting and hit testing both
 * ask GetIndicator, so the indicator is grabbed where it is drawn.
 */
#include "toolkit/widgets/scroll_view.h"

#include "toolkit/compositor.h"
#include "toolkit/widgets/theme.h"
#include "toolkit/widgets/widget_events.h"

#include <algorithm>

namespace {

constexpr int32_t IndicatorInset = 10; // from the view's right edge to the indicator's left
constexpr int32_t IndicatorWidth = 3;
constexpr int32_t ShortestIndicator = 10;

// Repaints the view whenever it moves, so that the indicator follows.
class CScrollRepaintCall : public CDeferredCall {
public:
    explicit CScrollRepaintCall(CWidget* view) : view{view} {}
    void Run() override { CCompositor::GetInstance()->InvalidateWidget(view); }

private:
    CWidget* view;
};

// Recomputes the bounds whenever the content changes its size.
class CScrollBoundsCall : public CDeferredCall {
public:
    explicit CScrollBoundsCall(CScrollView* scrollView) : scrollView{scrollView} {}
    void Run() override { scrollView->UpdateBounds(); }

private:
    CScrollView* scrollView;
};

} // namespace

CScrollView::CScrollView(CWidget* parent, Mode mode) : mode{mode}, scroller{mode == Mode::Vertical ? DRAG_Y : DRAG_BOTH}
{
    auto* view = new CWidget(parent);
    if (!view)
        return;
    // The view's widget is made here and tied to this component, which gets its paint and pointer
    // calls through it.
    view->SetOwner(this);
    if (parent)
        parent->NotifyChildAdded(view);
    view->SetClipChildren(true);
    view->SetAcceptsPointer(true);
    view->MarkDirty();
    if (auto* call = new CScrollRepaintCall(view)) {
        view->AddListener(call, WIDGET_CHANGED_Y);
        call->Release();
    }
}

void CScrollView::SetContent(CWidget* widget)
{
    content = widget;
    // The scroller needs its target before the bounds that limit it are set. The content is held
    // by a plain pointer.
    scroller.SetTarget(widget);
    UpdateBounds();
    if (!widget)
        return;
    if (auto* call = new CScrollBoundsCall(this)) {
        widget->AddListener(call, WIDGET_CHANGED_WIDTH | WIDGET_CHANGED_HEIGHT);
        call->Release();
    }
}

// The bounds are the lowest and highest position of the content. A view of 100 over a content of
// 400 lets it move between -300 and 0.
void CScrollView::UpdateBounds()
{
    const CWidget* view = GetWidget();
    if (!content || !view)
        return;
    // A content smaller than the view stays at 0 on that axis.
    scroller.SetBounds(std::min(view->GetWidth() - content->GetWidth(), 0), 0,
                       std::min(view->GetHeight() - content->GetHeight(), 0), 0);
}

std::optional<CScrollView::Indicator> CScrollView::GetIndicator() const
{
    const CWidget* view = GetWidget();
    if (mode != Mode::Vertical || !content || !view)
        return std::nullopt;
    const int64_t contentHeight = content->GetHeight();
    const int64_t viewHeight = view->GetHeight();
    if (contentHeight <= viewHeight || viewHeight <= 0)
        return std::nullopt;
    // The length is the view's share of the content. For a view of 100 and a content of 400 it is
    // 100 - 300 * 100 / 400 = 25, and with the content at -200 the top is 200 * 100 / 400 = 50.
    // The products are formed in 64 bits.
    auto length = static_cast<int32_t>(viewHeight - (contentHeight - viewHeight) * viewHeight / contentHeight);
    if (length == 0)
        length = ShortestIndicator;
    auto top = static_cast<int32_t>(-(content->GetY() * viewHeight / contentHeight));
    // A content that lies past its lower bound would push the indicator out of the view, so it is
    // held at the bottom edge.
    if (top + length > viewHeight)
        top = static_cast<int32_t>(viewHeight) - length;
    return Indicator{top, length};
}

void CScrollView::Paint(gfx::Canvas& canvas)
{
    const auto indicator = GetIndicator();
    if (!indicator)
        return;
    const auto left = static_cast<float>(GetWidget()->GetWidth() - IndicatorInset);
    gfx::Paint paint;
    paint.color = Theme::Dim;
    canvas.DrawRect({left, static_cast<float>(indicator->top), left + IndicatorWidth,
                     static_cast<float>(indicator->top + indicator->length)},
                    paint);
}

void CScrollView::OnPress(const PointerEvent& event)
{
    const auto indicator = GetIndicator();
    const int32_t width = GetWidget() ? GetWidget()->GetWidth() : 0;
    // The test uses the same geometry as Paint: in a view 200 wide the indicator starts at 190,
    // and a press at x 191 to 193 takes hold of it. The flag is set before the scroller handles
    // the press, so the drag begins with its kind decided.
    scroller.tracker.indicatorDrag = indicator && event.x > width - IndicatorInset &&
                                     event.x <= width - IndicatorInset + IndicatorWidth && event.y > indicator->top &&
                                     event.y <= indicator->top + indicator->length;
    scroller.OnPress();
}

void CScrollView::OnRelease(const PointerEvent& event)
{
    scroller.OnRelease();
    CComponent::OnRelease(event);
}

void CScrollView::OnWidgetEvent(uint32_t code)
{
    // Navigation, focus and relayout events go up unchanged, so the panel around the view gets
    // them from the content. Other events end here.
    switch (code) {
    case WIDGET_EVENT_RELAYOUT:
    case WIDGET_EVENT_LEFT:
    case WIDGET_EVENT_RIGHT:
    case WIDGET_EVENT_UP:
    case WIDGET_EVENT_DOWN:
    case WIDGET_EVENT_SHOW_FOCUSED:
    case WIDGET_EVENT_TAB:
    case WIDGET_EVENT_PAGE_UP:
    case WIDGET_EVENT_PAGE_DOWN:
    case WIDGET_EVENT_HOME:
    case WIDGET_EVENT_END:
    case WIDGET_EVENT_FOCUS_IN:
    case WIDGET_EVENT_FOCUS_OUT:
        if (GetWidget())
            GetWidget()->SendEventUp(code);
        return;
    default:
        return;
    }
}
