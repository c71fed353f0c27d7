#include "toolkit/widgets/drag_swap_layout.h"

#include "toolkit/deferred_call.h"
#include "toolkit/ref.h"
#include "toolkit/widgets/framed_panel.h"

namespace {

enum class Check { Horizontal, Vertical, Tracking };

// One of the checks, posted by a child's moves; it keeps the layout as long as the child keeps it.
class CDragCheckCall : public CDeferredCall {
public:
    CDragCheckCall(CDragSwapLayout* layout, Check check) : layout{layout}, check{check} {}
    void Run() override
    {
        switch (check) {
        case Check::Horizontal:
            layout->CheckHorizontal();
            break;
        case Check::Vertical:
            layout->CheckVertical();
            break;
        case Check::Tracking:
            layout->TrackDragged();
            break;
        }
    }

private:
    Ref<CDragSwapLayout> layout;
    Check check;
};

void Listen(CWidget* child, CDragSwapLayout* layout, Check check, uint64_t mask)
{
    if (auto* call = new CDragCheckCall(layout, check)) {
        child->AddListener(call, mask);
        call->Release();
    }
}

int32_t Start(const CWidget* widget, bool horizontal)
{
    return horizontal ? widget->GetX() : widget->GetY();
}

int32_t Length(const CWidget* widget, bool horizontal)
{
    return horizontal ? widget->GetWidth() : widget->GetHeight();
}

} // namespace

void CDragSwapLayout::OnChildAdded(CWidget* newContainer, CWidget* child)
{
    if (!child)
        return;
    child->SetAcceptsPointer(true);
    child->SetNoParentNotify(true);
    // Still being made when it is added: only its panel part can be reached yet.
    if (CFramedPanel* panel = CFramedPanel::PanelOf(child)) {
        panel->SetDragMove(true);
        panel->DragTracker().mode = DRAG_BOTH;
    }
    CLayoutManager::OnChildAdded(newContainer, child);
    ++childCount;
    dragged = child;
    container = newContainer;
    Listen(child, this, Check::Horizontal, WIDGET_CHANGED_X);
    Listen(child, this, Check::Vertical, WIDGET_CHANGED_Y);
    // Made last, so that it runs first when several are pending for one child.
    Listen(child, this, Check::Tracking, WIDGET_CHANGED_X | WIDGET_CHANGED_CONTENT);
}

void CDragSwapLayout::OnChildRemoved(CWidget* oldContainer, CWidget* child)
{
    // The child may be on its way out: it is only compared, never written to.
    if (dragged == child)
        dragged = nullptr;
    if (childCount > 0)
        --childCount;
    CLayoutManager::OnChildRemoved(oldContainer, child);
}

void CDragSwapLayout::TrackDragged()
{
    if (!container)
        return;
    CWidget* top = container->GetLastChild();
    while (top && !top->GetVisible())
        top = top->GetPrevSibling();
    if (!top)
        return;
    if (top != dragged) {
        dragged = top;
        refresh = true;
    } else if (swapped) {
        swapped = false;
        refresh = true;
    }
    if (refresh) {
        restX = dragged->GetX();
        restY = dragged->GetY();
        refresh = false;
    }
}

void CDragSwapLayout::Clamp(CWidget* widget, bool horizontal, int32_t low, int32_t high)
{
    const int32_t start = Start(widget, horizontal);
    int32_t wanted = start;
    if (start < low || Length(widget, horizontal) > high - low)
        wanted = low;
    else if (start + Length(widget, horizontal) > high)
        wanted = high - Length(widget, horizontal);
    // Only a change is written, so that a clamp cannot post itself again.
    if (wanted == start)
        return;
    if (horizontal)
        widget->SetX(wanted);
    else
        widget->SetY(wanted);
}

void CDragSwapLayout::SwapWith(CWidget* other)
{
    swapX = other->GetX();
    swapY = other->GetY();
    dragged->SetX(swapX);
    dragged->SetY(swapY);
    other->SetX(restX);
    other->SetY(restY);
    swapped = true;
}

void CDragSwapLayout::SwapForward(int32_t edge, bool horizontal)
{
    swapped = false;
    const int32_t rest = horizontal ? restX : restY;
    for (CWidget* other = container->GetFirstChild(); other && other != dragged; other = other->GetNextSibling()) {
        if (!other->GetVisible())
            continue;
        const int32_t start = Start(other, horizontal);
        if (start > rest && edge >= start + Length(other, horizontal) / 2) {
            SwapWith(other);
            return;
        }
    }
}

void CDragSwapLayout::SwapBackward(int32_t edge, bool horizontal)
{
    swapped = false;
    const int32_t rest = horizontal ? restX : restY;
    for (CWidget* other = container->GetFirstChild(); other && other != dragged; other = other->GetNextSibling()) {
        if (!other->GetVisible())
            continue;
        const int32_t start = Start(other, horizontal);
        if (start < rest && start + Length(other, horizontal) / 2 >= edge) {
            SwapWith(other);
            return;
        }
    }
}

void CDragSwapLayout::Settle()
{
    if (!dragged)
        return;
    dragged->SetX(swapped ? swapX : restX);
    dragged->SetY(swapped ? swapY : restY);
}
