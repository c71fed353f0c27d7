#include "toolkit/widgets/fan_curve_graph.h"

#include "toolkit/desktop.h"
#include "toolkit/text_bubble.h"
#include "toolkit/widgets/theme.h"

CFanCurveGraph::CFanCurveGraph(CWidget* parent) : CSetupItemWidget{parent}
{
    points = new CWidget(GetContent());
    if (!points)
        return;
    layout = new CCurvePointLayout;
    if (layout) {
        points->SetLayoutManager(layout);
        layout->Release();
    }
}

void CFanCurveGraph::ApplyAttributes(const LAYOUT_ATTRIBUTE* list)
{
    CSetupItemWidget::ApplyAttributes(list);
    for (const auto& node : AttributeNodes{list}) {
        switch (static_cast<uint32_t>(node.code)) {
        case 361:
            if (const auto* given = AttributeRecord<FAN_CURVE_BLOCK>(node)) {
                block = *given;
                zeroDutyStart = block.zeroDutyStart != 0;
                keptValue = block.keptValue;
            }
            break;
        case 364:
            offsetX = node.Number();
            break;
        case 365:
            offsetY = node.Number();
            break;
        default:
            break;
        }
    }
    if (layout && points) {
        layout->SetMargin(ScaleX(GetLayoutParameter(2)));
        layout->SetStart(ScaleY(GetLayoutParameter(3)));
        layout->SetSpacing(ScaleX(GetLayoutParameter(4)));
        layout->SetOrientation(ScaleY(GetLayoutParameter(5)));
        layout->Layout(points);
    }
}

// The handles move within the chart, which is as large as the content.
void CFanCurveGraph::OnWidthChanged()
{
    CFramedPanel::OnWidthChanged();
    if (points && GetContent())
        points->SetWidth(GetContent()->GetWidth());
}

void CFanCurveGraph::OnHeightChanged()
{
    CFramedPanel::OnHeightChanged();
    if (points && GetContent())
        points->SetHeight(GetContent()->GetHeight());
}

void CFanCurveGraph::SetMode(uint32_t newMode)
{
    mode = newMode;
    if (!layout)
        return;
    const size_t count = layout->PointCount();
    for (size_t i = 0; i < count; ++i)
        layout->Point(i)->SetVisible(mode == ManualMode && i > 0 && i + 1 < count);
    layout->draggingEnabled = mode == ManualMode;
    InvalidateChart();
}

bool CFanCurveGraph::GetPoints(uint32_t (&values)[10]) const
{
    if (!layout || layout->PointCount() < CurvePoints)
        return false;
    for (size_t i = 0; i < CurvePoints; ++i) {
        values[i] = static_cast<uint32_t>(layout->Point(i)->GetX());
        values[i + CurvePoints] = static_cast<uint32_t>(layout->Point(i)->GetY());
    }
    return true;
}

void CFanCurveGraph::SavePoints()
{
    if (!layout)
        return;
    FAN_CURVE_POINTS& saved = block.slots[FanCurveSlot(ManualMode)];
    for (size_t i = 0; i < std::min(layout->PointCount(), CurvePoints); ++i) {
        saved.x[i] = layout->Point(i)->GetX();
        saved.y[i] = layout->Point(i)->GetY();
    }
    block.zeroDutyStart = zeroDutyStart ? 1 : 0;
    block.keptValue = keptValue;
    if (mode == ManualMode)
        changed = false;
}

void CFanCurveGraph::RevertPoints()
{
    if (mode != ManualMode || !layout)
        return;
    const FAN_CURVE_POINTS& saved = block.slots[FanCurveSlot(ManualMode)];
    for (size_t i = 0; i < std::min(layout->PointCount(), CurvePoints); ++i) {
        layout->Point(i)->SetX(saved.x[i]);
        layout->Point(i)->SetY(saved.y[i]);
    }
    SavePoints();
}

void CFanCurveGraph::InvalidateChart()
{
    if (GetWidget())
        GetWidget()->Invalidate();
}

void CFanCurveGraph::OnRelease(const PointerEvent&)
{
    ItemKeepAlive keep{this};
    InvalidateChart();
    if (CTextBubble* bubble = CDesktop::GetInstance()->hintBubble) {
        CWidget* widget = bubble->GetWidget();
        widget->SetX(0);
        widget->SetY(0);
        widget->SetWidth(0);
        widget->SetHeight(0);
        widget->SetVisible(false);
        widget->SendToBack();
        widget->Invalidate();
    }
    changed = true;
    if (HasItemCallback() && IsItemUserData(GetUserData()))
        CallItem(ITEM_EVENT_ACTIVATED);
}

void CFanCurveGraph::DrawCurve(gfx::Canvas& canvas, const int32_t (&x)[5], const int32_t (&y)[5], uint32_t colour,
                               bool manual)
{
    const CWidget* frame = GetWidget();
    const auto height = static_cast<float>(GetContent() ? GetContent()->GetHeight() : frame->GetHeight());
    const auto width = static_cast<float>(frame->GetWidth());
    const auto X = static_cast<float>(offsetX);
    const auto Y = static_cast<float>(offsetY);
    const auto at = [&](size_t i) { return gfx::Point{static_cast<float>(x[i]) + X, static_cast<float>(y[i]) + Y}; };
    gfx::Point line[8];
    line[0] = {X, height - Y};
    if (manual) {
        // A curve that starts at zero duty runs along the bottom up to its first point.
        line[1] = zeroDutyStart ? gfx::Point{static_cast<float>(x[1]) + X, height - Y}
                                : gfx::Point{X, static_cast<float>(y[1]) + Y};
        line[2] = at(1);
        line[3] = at(1);
        for (size_t i = 2; i < 5; ++i)
            line[2 + i] = at(i);
    } else {
        line[1] = {X, static_cast<float>(y[0]) + Y};
        for (size_t i = 0; i < 5; ++i)
            line[2 + i] = at(i);
    }
    line[7] = {width - X, static_cast<float>(y[4]) + Y};
    gfx::Paint paint;
    paint.style = gfx::PaintStyle::Stroke;
    paint.strokeWidth = 2.0f;
    paint.color = colour;
    canvas.DrawPolyline(line, paint);
}

void CFanCurveGraph::Paint(gfx::Canvas& canvas)
{
    CFramedPanel::Paint(canvas);
    if (!layout || !GetWidget())
        return;
    if (layout->savePending) {
        layout->savePending = false;
        SavePoints();
    }
    if (layout->PointCount() == 0)
        return;
    const int32_t slot = FanCurveSlot(mode);
    if (slot < 0)
        return;
    if (mode != ManualMode) {
        DrawCurve(canvas, block.slots[slot].x, block.slots[slot].y, PresetColour, false);
        return;
    }
    DrawCurve(canvas, block.slots[slot].x, block.slots[slot].y, SavedColour, true);
    // The current curve needs all five handles.
    if (layout->PointCount() < CurvePoints)
        return;
    int32_t x[5], y[5];
    for (size_t i = 0; i < CurvePoints; ++i) {
        x[i] = layout->Point(i)->GetX();
        y[i] = layout->Point(i)->GetY();
    }
    DrawCurve(canvas, x, y, CurrentColour, true);
}
