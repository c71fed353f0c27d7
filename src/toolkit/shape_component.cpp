#include "toolkit/shape_component.h"

#include "toolkit/widget.h"

void CShapeComponent::Paint(gfx::Canvas& canvas)
{
    const CWidget* widget = GetWidget();
    if (!widget)
        return;
    const int32_t w = widget->GetWidth();
    const int32_t h = widget->GetHeight();
    gfx::Paint paint;
    paint.color = widget->GetForegroundColor();
    const bool horizontal = orientation == 0;
    if (kind == SHAPE_HAIRLINE) {
        paint.strokeWidth = 0;
        if (horizontal)
            canvas.DrawLine(0, float(h - 1), float(w), float(h - 1), paint);
        else
            canvas.DrawLine(float(w - 1), 0, float(w - 1), float(h), paint);
        return;
    }
    if (kind != SHAPE_BAR && kind != SHAPE_BAR_FADING_LEFT && kind != SHAPE_BAR_FADING_RIGHT &&
        kind != SHAPE_BAR_FADING_OUT)
        return;
    const uint32_t color = paint.color;
    // The gradients centre on whole pixels.
    const int32_t middleX = w / 2;
    const int32_t middleY = h / 2;
    gfx::RadialGradient gradient;
    if (kind == SHAPE_BAR_FADING_LEFT)
        gradient = {float(w), float(middleY), float(w), color, 0x00000000};
    else if (kind == SHAPE_BAR_FADING_RIGHT)
        gradient = {0, float(middleY), float(w), color, color & 0x00FFFFFF};
    else if (kind == SHAPE_BAR_FADING_OUT)
        gradient = {float(middleX), float(middleY), float(middleX), color, 0x00000000};
    if (kind != SHAPE_BAR && gradient.radius > 0)
        paint.SetGradient(gradient);
    // A stroke as wide as the widget along its middle line covers exactly the widget, either way.
    paint.style = gfx::PaintStyle::Fill;
    canvas.DrawRect(gfx::Rect{0, 0, float(w), float(h)}, paint);
}
