/*
 * Keeps the draggable points of a fan curve in order while the pointer moves one of them. Adding a
 * child hangs two listeners on it, one for each axis, and a change of position runs the matching
 * handler through a small call object. The handler finds the dragged widget, compares it with its
 * neighbours by index, corrects positions, and ends with a repaint and the tooltip. Neighbours are
 * taken by index alone, so the children have to be added from left to right.
 */
#include "toolkit/widgets/curve_point_layout.h"

#include "common/format.h"
#include "toolkit/compositor.h"
#include "toolkit/deferred_call.h"
#include "toolkit/desktop.h"
#include "toolkit/ref.h"
#include "toolkit/text_bubble.h"
#include "toolkit/widgets/fan_curve_block.h"
#include "toolkit/widgets/framed_panel.h"
#include "toolkit/widgets/item_text.h"

namespace {

constexpr int32_t TooltipWidth = 140;
constexpr int32_t TooltipHeight = 25;
constexpr int32_t TooltipBelow = 32;
constexpr int32_t TooltipRoomX = 115;
// The offset below the pointer plus the bubble's height, 32 + 25, so the test reaches down to the
// bubble's bottom edge.
constexpr int32_t TooltipRoomY = 57;

class CCurvePointCall : public CDeferredCall {
public:
    CCurvePointCall(CCurvePointLayout* layout, bool horizontal) : layout{layout}, horizontal{horizontal} {}
    void Run() override
    {
        // The moved widget is not passed on. Both handlers ask Dragged() instead, so when the
        // layout itself shifts a neighbour, it is still the dragged point that gets checked.
        if (horizontal)
            layout->OnPointXChanged();
        else
            layout->OnPointYChanged();
    }

private:
    // Holds a reference, so the layout stays alive as long as a listener can still call it.
    Ref<CCurvePointLayout> layout;
    bool horizontal;
};

} // namespace

void CCurvePointLayout::OnChildAdded(CWidget* target, CWidget* child)
{
    if (!child)
        return;
    child->SetAcceptsPointer(true);
    child->SetNoParentNotify(true);
    child->SetId(0);
    if (CFramedPanel* panel = CFramedPanel::PanelOf(child)) {
        panel->SetDragMove(true);
        panel->DragTracker().mode = DRAG_BOTH;
    }
    container = target;
    for (const bool horizontal : {true, false}) {
        if (auto* call = new CCurvePointCall(this, horizontal)) {
            child->AddListener(call, horizontal ? WIDGET_CHANGED_X : WIDGET_CHANGED_Y);
            call->Release();
        }
    }
    // A child beyond the eleventh is not entered. IndexOf then gives -1 for it, and both handlers
    // leave it alone.
    if (count < MaximumPoints) {
        lastValidX[count] = NoValidX;
        points[count++] = child;
    }
    // While a point is hidden, OnPointXChanged ignores it and the pushing loops of OnPointYChanged
    // stop at it.
    child->SetVisible(false);
}

void CCurvePointLayout::OnChildRemoved(CWidget*, CWidget* child)
{
    // The child is only compared: it may be on its way out.
    const int32_t index = IndexOf(child);
    if (index < 0)
        return;
    // Both arrays close the gap together, since they share one index. With four points, removing
    // index 1 moves 2 and 3 to 1 and 2, and slot 3 is cleared.
    std::copy(points + index + 1, points + count, points + index);
    std::copy(lastValidX + index + 1, lastValidX + count, lastValidX + index);
    points[--count] = nullptr;
}

// Gives -1 for null too, because entries below count are never null. The handlers can so pass on
// Dragged() unchecked.
int32_t CCurvePointLayout::IndexOf(const CWidget* point) const
{
    for (size_t i = 0; i < count; ++i) {
        if (points[i] == point)
            return static_cast<int32_t>(i);
    }
    return -1;
}

CWidget* CCurvePointLayout::Dragged() const
{
    // A pressed handle is raised, so the dragged point is the container's last child.
    return draggingEnabled && container ? container->GetLastChild() : nullptr;
}

// The search for a widget to repaint starts above the container and stops at the nearest ancestor
// that has an owner.
void CCurvePointLayout::Finish(CWidget* point)
{
    for (CWidget* ancestor = container ? container->GetParent() : nullptr; ancestor; ancestor = ancestor->GetParent()) {
        if (ancestor->GetOwner()) {
            ancestor->Invalidate();
            break;
        }
    }
    ShowTooltip(point);
}

void CCurvePointLayout::OnPointXChanged()
{
    CWidget* q = Dragged();
    const int32_t i = IndexOf(q);
    // The rule for point 3 reads p[4], so fewer than five points cannot be checked.
    if (!q || i < 0 || !q->GetVisible() || count < 5)
        return;
    const auto t = FanTemperature;
    const auto x = FanTemperatureX;
    const int32_t w = q->GetWidth();
    CWidget* const* p = points;
    // The rules of each inner point: its wanted place for a place that breaks them, and whether a place keeps them.
    const auto keeps = [&](int32_t at) {
        switch (i) {
        case 1:
            return at >= p[0]->GetX() && !(t(p[2]->GetX()) < t(at + w) + 1);
        case 2:
            return !(t(at) < t(p[1]->GetX() + p[1]->GetWidth()) + 1) && !(t(p[3]->GetX()) < t(at + w) + 1);
        case 3:
            return !(t(at) < t(p[2]->GetX() + p[2]->GetWidth()) + 1) && !(p[4]->GetX() < at);
        // Point 0 and the points from 4 on have no horizontal rule here and stay where they are
        // dropped.
        default:
            return true;
        }
    };
    const int32_t at = q->GetX();
    if (keeps(at)) {
        lastValidX[i] = at;
        Finish(q);
        return;
    }
    int32_t wanted = at;
    if (i == 1) {
        if (at < p[0]->GetX())
            wanted = x(t(p[0]->GetX()));
        else if (t(p[2]->GetX()) < t(at + w) + 1)
            wanted = x(t(p[2]->GetX()) - PointGap);
    } else if (i == 2) {
        // The test measures from the neighbour's right edge, the correction from its left. If
        // point 1 spans 40 to 42 degrees, 43 is accepted, while 42 is sent to 40 + 5 = 45.
        if (t(at) < t(p[1]->GetX() + p[1]->GetWidth()) + 1)
            wanted = x(t(p[1]->GetX()) + PointGap);
        else if (t(p[3]->GetX()) < t(at + w) + 1)
            wanted = x(t(p[3]->GetX()) - PointGap);
    } else if (i == 3) {
        if (t(at) < t(p[2]->GetX() + p[2]->GetWidth()) + 1)
            wanted = x(t(p[2]->GetX()) + PointGap);
        else if (p[4]->GetX() < at)
            wanted = x(t(p[4]->GetX()));
    }
    // Close neighbours can leave no place that keeps both rules: the point then stays where it last kept them,
    // rather than being sent from one rule to the other for ever.
    if (keeps(wanted)) {
        lastValidX[i] = wanted;
    } else if (lastValidX[i] != NoValidX) {
        wanted = lastValidX[i];
    } else if (CFramedPanel* panel = CFramedPanel::PanelOf(q)) {
        // Never valid yet: back to where the drag took it from.
        const CDragTracker& tracker = panel->DragTracker();
        wanted = tracker.pressX + tracker.grabX - container->GetScreenX();
    }
    if (wanted != at)
        q->SetX(wanted);
    Finish(q);
}

void CCurvePointLayout::OnPointYChanged()
{
    CWidget* q = Dragged();
    const int32_t i = IndexOf(q);
    if (!q || i < 0)
        return;
    const int32_t bottom = container->GetY() + container->GetHeight() - q->GetHeight();
    // Y grows downwards, so a smaller Y is a higher place on the chart.
    if (bottom < q->GetY())
        q->SetY(bottom);
    else if (q->GetY() < container->GetY())
        q->SetY(container->GetY());
    if (i > 0) {
        int32_t m = q->GetY();
        // A hidden first point is a floor: the dragged point cannot go lower than it.
        if (!points[0]->GetVisible() && points[0]->GetY() < m) {
            m = points[0]->GetY();
            q->SetY(m);
        }
        // Points to the left may not be higher than the dragged one. With left points at Y 120 and
        // 100 and the dragged one lowered to 110, the nearer moves from 100 to 110, and the one at
        // 120 ends the loop because those beyond it are already in order.
        for (int32_t k = i - 1; k >= 0 && points[k]->GetVisible(); --k) {
            if (points[k]->GetY() >= m)
                break;
            points[k]->SetY(m);
        }
    }
    if (static_cast<size_t>(i) + 1 < count) {
        int32_t m = q->GetY();
        CWidget* last = points[count - 1];
        // A hidden last point is the ceiling in the same way, and the loop after it lifts lower
        // points on the right.
        if (!last->GetVisible() && m < last->GetY()) {
            m = last->GetY();
            q->SetY(m);
        }
        for (size_t k = static_cast<size_t>(i) + 1; k < count && points[k]->GetVisible(); ++k) {
            if (points[k]->GetY() <= m)
                break;
            points[k]->SetY(m);
        }
    }
    Finish(q);
}

void CCurvePointLayout::ShowTooltip(CWidget* point)
{
    CFramedPanel* panel = CFramedPanel::PanelOf(point);
    CDesktop* desktop = CDesktop::GetInstance();
    const CWidget* cursor = CCompositor::GetInstance()->cursorWidget;
    // Positions also change without a drag, and then no tooltip is wanted.
    if (!panel || !panel->DragTracker().dragging || !desktop->hintBubble || !cursor)
        return;
    const int32_t px = cursor->GetScreenX();
    const int32_t py = cursor->GetScreenY();
    if (px + TooltipRoomX >= int32_t(desktop->screenWidth) || py + TooltipRoomY >= int32_t(desktop->screenHeight))
        return;
    CWidget* bubble = desktop->hintBubble->GetWidget();
    bubble->SetX(px);
    bubble->SetY(py + TooltipBelow);
    bubble->SetWidth(TooltipWidth);
    bubble->SetHeight(TooltipHeight);
    bubble->SetVisible(true);
    bubble->BringToFront();
    char16_t text[100] = {};
    // A translated hint must keep both %d in this order, temperature first, and the doubled
    // percent sign.
    const WideString format = ItemText(Str::FanPointHint, u"Temperature: %d\u00B0C\nFan Power Duty: %d%%");
    FormatWideString(std::span<char16_t>{text}, format.View(), FanTemperature(point->GetX()), FanDuty(point->GetY()));
    desktop->hintBubble->SetText(text);
}
