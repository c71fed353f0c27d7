#include "toolkit/widgets/scroll_view.h"

#include "toolkit/application.h"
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

CScrollView::CScrollView(CWidget* parent, Mode mode) : mode{mode}
{
    auto* view = new CWidget(parent);
    if (!view)
        return;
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
    UpdateBounds();
    if (!widget)
        return;
    if (auto* call = new CScrollBoundsCall(this)) {
        widget->AddListener(call, WIDGET_CHANGED_WIDTH | WIDGET_CHANGED_HEIGHT);
        call->Release();
    }
}

void CScrollView::UpdateBounds()
{
    const CWidget* view = GetWidget();
    if (!content || !view)
        return;
    boundsX = {std::min(view->GetWidth() - content->GetWidth(), 0), 0};
    boundsY = {std::min(view->GetHeight() - content->GetHeight(), 0), 0};
}

int32_t CScrollView::Clamp(int32_t value, const Bounds& bounds)
{
    return std::clamp(value, bounds.minimum, bounds.maximum);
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
    auto length = static_cast<int32_t>(viewHeight - (contentHeight - viewHeight) * viewHeight / contentHeight);
    if (length == 0)
        length = ShortestIndicator;
    auto top = static_cast<int32_t>(-(content->GetY() * viewHeight / contentHeight));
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
    indicatorDrag = indicator && event.x > width - IndicatorInset &&
                    event.x <= width - IndicatorInset + IndicatorWidth && event.y > indicator->top &&
                    event.y <= indicator->top + indicator->length;
    if (!content)
        return;
    CApplication* application = CApplication::GetInstance();
    dragging = true;
    dragStartX = application->pointerX;
    dragStartY = application->pointerY;
    contentStartX = content->GetX();
    contentStartY = content->GetY();
    if (listenerIndex < 0)
        listenerIndex = application->AddPointerListener(this);
}

CScrollView::~CScrollView()
{
    EndDrag();
}

void CScrollView::EndDrag()
{
    dragging = false;
    indicatorDrag = false;
    if (listenerIndex >= 0)
        CApplication::GetInstance()->RemovePointerListener(listenerIndex, this);
    listenerIndex = -1;
}

void CScrollView::OnPrimaryRelease(int32_t, int32_t, uint32_t)
{
    EndDrag();
}

void CScrollView::OnPointerMove(int32_t pointerX, int32_t pointerY, uint32_t)
{
    const CWidget* view = GetWidget();
    if (!dragging || !content || !view)
        return;
    const int32_t dx = pointerX - dragStartX;
    int32_t dy = pointerY - dragStartY;
    // Dragging the indicator moves the content the other way, by the content's scale.
    if (indicatorDrag && view->GetHeight() > 0)
        dy = static_cast<int32_t>(-int64_t{dy} * content->GetHeight() / view->GetHeight());
    const int32_t y = Clamp(contentStartY + dy, boundsY);
    if (y != content->GetY())
        content->SetY(y);
    if (mode == Mode::Both) {
        const int32_t x = Clamp(contentStartX + dx, boundsX);
        if (x != content->GetX())
            content->SetX(x);
    }
}

void CScrollView::OnRelease(const PointerEvent& event)
{
    EndDrag();
    CComponent::OnRelease(event);
}

void CScrollView::OnWidgetEvent(uint32_t code)
{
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
