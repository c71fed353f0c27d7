#include "toolkit/widgets/fan_curve_preview.h"

#include "toolkit/image_cache.h"

namespace {

constexpr uint32_t SampleLineColour = Theme::Dim;

void DrawSegments(gfx::Canvas& canvas, std::span<const gfx::Point> points, uint32_t colour, float width)
{
    gfx::Paint paint;
    paint.style = gfx::PaintStyle::Stroke;
    paint.strokeWidth = width;
    paint.color = colour;
    canvas.DrawPolyline(points, paint);
}

} // namespace

CFanCurvePreview::CFanCurvePreview(CWidget* parent) : CSetupItemWidget{parent} {}

CFanCurvePreview::~CFanCurvePreview()
{
    if (timerId != 0)
        CTimerManager::GetInstance()->KillTimer(timerId);
}

void CFanCurvePreview::StartTimer(uint32_t ticks)
{
    if (timerId != 0)
        CTimerManager::GetInstance()->KillTimer(timerId);
    const uint32_t id = CTimerManager::GetInstance()->AddCallbackTimer(this, ticks);
    timerId = id == CTimerManager::CallbackTableFull ? 0 : id;
}

void CFanCurvePreview::ApplyAttributes(const LAYOUT_ATTRIBUTE* list)
{
    CSetupItemWidget::ApplyAttributes(list);
    for (const auto& node : AttributeNodes{list}) {
        switch (static_cast<uint32_t>(node.code)) {
        case 303: {
            // One sample per column; the old ones go with the old width.
            samples = {};
            const int32_t count = node.Number();
            if (count > 0)
                (void)samples.Resize(static_cast<size_t>(count) + 1);
            break;
        }
        case 361:
            if (const auto* given = AttributeRecord<FAN_CURVE_BLOCK>(node))
                block = *given;
            break;
        case 364:
            offsetX = node.Number();
            break;
        case 365:
            offsetY = node.Number();
            break;
        case 387:
            if (const auto* given = AttributeRecord<uint8_t>(node))
                std::memcpy(settings, given, sizeof(settings));
            break;
        case 389:
            curveColour = node.Colour();
            break;
        default:
            break;
        }
    }
    ShowImage(GetWidget(), stateImages[0]);
}

void CFanCurvePreview::SetItemState(ItemState state)
{
    CSetupItemWidget::SetItemState(state);
    if (GetWidget())
        GetWidget()->SetVisible(state != ItemState::Hidden);
}

void CFanCurvePreview::Paint(gfx::Canvas& canvas)
{
    CFramedPanel::Paint(canvas);
    const CWidget* frame = GetWidget();
    if (!frame)
        return;
    const auto width = static_cast<float>(frame->GetWidth());
    const auto x0 = static_cast<float>(offsetX);
    const auto y0 = static_cast<float>(offsetY);
    if (InPresetMode()) {
        const int32_t slot = FanCurveSlot(block.presetIndex);
        if (slot < 0)
            return;
        FAN_CURVE_POINTS& curve = block.slots[slot];
        if (block.presetIndex == 3)
            curve.y[0] = curve.y[1];
        const auto height = static_cast<float>(GetContent() ? GetContent()->GetHeight() : frame->GetHeight());
        gfx::Point points[8] = {{x0, height - y0}, {x0, static_cast<float>(curve.y[0]) + y0}};
        for (size_t i = 0; i < 5; ++i)
            points[2 + i] = {static_cast<float>(curve.x[i]) + x0, static_cast<float>(curve.y[i]) + y0};
        points[7] = {width - x0, static_cast<float>(curve.y[4]) + y0};
        DrawSegments(canvas, points, curveColour, 0);
        return;
    }
    // A sampled curve needs columns and a scale to measure them against.
    const size_t count = samples.empty() ? 0 : samples.size() - 1;
    const uint16_t scale = FullScale();
    if (count == 0 || scale == 0)
        return;
    const auto height = static_cast<float>(frame->GetHeight());
    Vector<gfx::Point> line;
    if (!line.Resize(count))
        return;
    for (size_t i = 0; i < count; ++i) {
        const int32_t rise = frame->GetHeight() * samples[i] / scale; // in whole pixels
        line[i] = {static_cast<float>(i), height - static_cast<float>(rise)};
    }
    Vector<gfx::Point> area;
    if (area.Reserve(count + 3) && area.Append({0, height}) && area.AppendRange({line.data(), line.size()}) &&
        area.Append({static_cast<float>(count - 1), height}) && area.Append({0, height})) {
        if (const gfx::Bitmap* fill = CImageCache::GetInstance()->GetByImageId(stateImages[0].package, 0, FillPicture);
            fill && fill->HasPixels()) {
            canvas.Save();
            canvas.ClipPolygon({area.data(), area.size()});
            canvas.DrawBitmap(*fill, {0, 0, fill->Width(), fill->Height()}, {0, 0, width, height});
            canvas.Restore();
        }
    }
    DrawSegments(canvas, {line.data(), line.size()}, SampleLineColour, 0);
}
