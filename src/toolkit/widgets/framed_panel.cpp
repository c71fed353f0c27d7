#include "toolkit/widgets/framed_panel.h"

#include "toolkit/graphics/canvas.h"

CFramedPanel::CFramedPanel(CWidget* parent)
{
    // The frame is held by its parent once it has one; without a parent the creator holds the widget's reference.
    auto* frame = new CWidget(parent);
    if (!frame)
        return;
    frame->SetOwner(this);
    // Marks the frame as a panel's, since components carry no type of their own.
    frame->SetUserPointer(this);
    dragTracker.target = frame;
    resizeTracker.target = frame;
    scroller.SetTarget(frame);
    if (parent)
        parent->NotifyChildAdded(frame);
    content = new CWidget(frame);
    if (content) {
        content->SetClipChildren(true);
        content->SetX(insetX);
        content->SetY(insetY);
    }
    frame->MarkDirty();
}

CFramedPanel* CFramedPanel::PanelOf(const CWidget* frame)
{
    if (!frame)
        return nullptr;
    auto* panel = static_cast<CFramedPanel*>(frame->GetUserPointer());
    return panel && static_cast<CComponent*>(panel) == frame->GetOwner() ? panel : nullptr;
}

void CFramedPanel::SetContentInsets(int32_t x, int32_t y)
{
    insetX = x;
    insetY = y;
}

void CFramedPanel::Paint(gfx::Canvas& canvas)
{
    const CWidget* frame = GetWidget();
    if (!frame)
        return;
    const auto m = static_cast<float>(frameMargin);
    const auto rect = gfx::Rect::Sized(m, m, static_cast<float>(frame->GetWidth()) - 2 * m,
                                       static_cast<float>(frame->GetHeight()) - 2 * m);
    if (rect.IsEmpty())
        return;
    const auto radius = static_cast<float>(cornerRadius);
    const auto draw = [&](const gfx::Paint& paint) {
        if (cornerRadius > 0)
            canvas.DrawRoundRect(rect, radius, radius, paint);
        else
            canvas.DrawRect(rect, paint);
    };
    gfx::Paint paint;
    paint.antiAlias = true;
    if (frame->GetShadow() && frameMargin > 2) {
        paint.color = shadowColour;
        paint.blurRadius = m - 2;
        paint.blurStyle = gfx::BlurStyle::Outer;
        draw(paint);
        paint.blurRadius = 0;
    }
    if (frame->GetBorder()) {
        paint.style = gfx::PaintStyle::Stroke;
        paint.strokeWidth = 1;
        paint.color = borderColour;
        draw(paint);
    }
    // The fill covers the inner half of the border.
    if (frame->GetFill()) {
        paint.style = gfx::PaintStyle::Fill;
        paint.color = fillColour;
        draw(paint);
    }
}

void CFramedPanel::OnPress(const PointerEvent& event)
{
    if (dragMove) {
        if (GetWidget())
            GetWidget()->BringToFront();
        dragTracker.OnPress();
    } else if (resizable) {
        resizeTracker.OnPress();
    } else if (kineticScroll) {
        scroller.OnPress();
    } else {
        CComponent::OnPress(event);
    }
}

void CFramedPanel::OnRelease(const PointerEvent& event)
{
    if (dragMove) {
        dragTracker.OnRelease();
        CComponent::OnRelease(event);
    } else if (resizable) {
        resizeTracker.OnRelease();
    } else if (kineticScroll) {
        scroller.OnRelease();
    } else {
        CComponent::OnRelease(event);
    }
}

void CFramedPanel::OnWidthChanged()
{
    if (content && GetWidget())
        content->SetWidth(GetWidget()->GetWidth() - 2 * insetX);
}

void CFramedPanel::OnHeightChanged()
{
    if (content && GetWidget())
        content->SetHeight(GetWidget()->GetHeight() - 2 * insetY);
}
