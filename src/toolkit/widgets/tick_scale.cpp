#include "toolkit/widgets/tick_scale.h"

#include "toolkit/fonts.h"
#include "toolkit/widgets/numeric_range.h"
#include "toolkit/widgets/theme.h"

namespace {

constexpr double MajorStep = 30.0;
constexpr double MinorStep = 6.0;
constexpr double InnerRatio = 0.8;
constexpr float MajorWidth = 3, MajorLength = 8, MinorWidth = 2, MinorLength = 5;
constexpr float NumberSize = 10;
constexpr int32_t RotationCentre = 100;
constexpr double LabelPlace = 0.57;

bool IsMajor(double angle, double start)
{
    const double offset = angle - start;
    return static_cast<int64_t>(offset / MajorStep) * MajorStep == offset;
}

} // namespace

CTickScale::CTickScale(CWidget* parent) : CSetupItemWidget{parent}
{
    needle = new CWidget(GetContent());
    secondNeedle = new CWidget(GetContent());
    label = new CTextLabel(GetContent());
    if (label) {
        label->Release();
        label->fontSize = ScaleY(Theme::LabelSize);
        label->horizontalAlignment = 1;
        if (CWidget* widget = label->GetWidget()) {
            widget->SetAutoSize(true);
            widget->SetForegroundColor(Theme::Text);
        }
        text = WideString::Copy(u"0");
        label->SetText(text.CStr());
    }
}

size_t CTickScale::TickNumbers(int32_t startAngle, int32_t endAngle, uint32_t* numbers, size_t room)
{
    if (endAngle <= startAngle)
        return 0;
    const double labelStep = RangeMaximum * MajorStep / (endAngle - startAngle);
    const bool fullCircle = endAngle - startAngle == 360;
    double number = 0;
    size_t count = 0;
    for (double a = startAngle; a <= endAngle; a += MinorStep) {
        if (!IsMajor(a, startAngle) || (a == endAngle && fullCircle))
            continue;
        if (count < room)
            numbers[count] = static_cast<uint32_t>(number);
        ++count;
        number += labelStep;
    }
    return count;
}

void CTickScale::Paint(gfx::Canvas& canvas)
{
    const CWidget* frame = GetWidget();
    if (!frame || endAngle <= startAngle)
        return;
    const auto w = static_cast<float>(frame->GetWidth());
    const auto h = static_cast<float>(frame->GetHeight());
    // The centre lies on a whole pixel.
    const int32_t middleX = frame->GetWidth() / 2;
    const int32_t middleY = frame->GetHeight() / 2;
    const auto cx = static_cast<float>(middleX);
    const auto cy = static_cast<float>(middleY);
    const float top = h * static_cast<float>(1 - InnerRatio) / 2;
    const double labelStep = RangeMaximum * MajorStep / (endAngle - startAngle);
    const bool fullCircle = endAngle - startAngle == 360;
    gfx::Paint paint;
    paint.antiAlias = true;
    paint.style = gfx::PaintStyle::Stroke;
    canvas.Save();
    canvas.Rotate(90, cx, cy);
    canvas.Rotate(static_cast<float>(startAngle), cx, cy);
    double number = 0;
    for (double a = startAngle; a <= endAngle; a += MinorStep) {
        if (IsMajor(a, startAngle)) {
            paint.strokeWidth = MajorWidth;
            paint.color = Theme::Accent;
            canvas.DrawLine(w / 2, top, w / 2, top + MajorLength, paint);
            if (!(a == endAngle && fullCircle)) {
                // The first tick carries no number: 0 has no digits.
                char digits[12] = {};
                size_t count = 0;
                for (auto n = static_cast<uint32_t>(number); n != 0; n /= 10)
                    digits[count++] = static_cast<char>('0' + n % 10);
                gfx::Paint textPaint;
                textPaint.antiAlias = true;
                textPaint.color = Theme::Dim;
                textPaint.textSize = NumberSize;
                textPaint.typeface = FindLabelTypeface(GetFontGuid());
                if (!textPaint.typeface)
                    break;
                float x = (w - NumberSize * static_cast<float>(count) / 2) / 2;
                for (size_t i = count; i > 0; --i) {
                    canvas.DrawGlyph(static_cast<uint32_t>(digits[i - 1]), x, top + MajorLength + 20, textPaint);
                    x += NumberSize / 2;
                }
                number += labelStep;
            }
        } else {
            paint.strokeWidth = MinorWidth;
            paint.color = Theme::Line;
            canvas.DrawLine(w / 2, top, w / 2, top + MinorLength, paint);
        }
        canvas.Rotate(static_cast<float>(MinorStep), cx, cy);
    }
    canvas.Restore();
}

void CTickScale::ApplyAttributes(const LAYOUT_ATTRIBUTE* list)
{
    CSetupItemWidget::ApplyAttributes(list);
    CWidget* views[] = {GetWidget(), needle, secondNeedle};
    EFI_GUID packages[3] = {SetupImagePackageGuid, SetupImagePackageGuid, SetupImagePackageGuid};
    uint16_t ids[3] = {};
    for (const auto& node : AttributeNodes{list}) {
        const auto code = static_cast<uint32_t>(node.code);
        if (code >= 514 && code <= 516) {
            if (const auto guid = node.Guid(); guid && views[code - 514]) {
                views[code - 514]->SetImage(*guid, 0);
                views[code - 514]->SetImageVisible(true);
            }
        } else if (code == 517) {
            startAngle = node.Number();
        } else if (code == 518) {
            endAngle = node.Number();
        } else if (code >= 559 && code <= 561) {
            if (const auto guid = node.Guid())
                packages[code - 559] = *guid;
        } else if (code >= 562 && code <= 564) {
            ids[code - 562] = node.Word();
        }
    }
    for (size_t i = 0; i < 3; ++i) {
        if (ids[i] != 0 && views[i]) {
            views[i]->SetImage(packages[i], ids[i]);
            views[i]->SetImageVisible(true);
        }
    }
}

void CTickScale::SetValue(void* data, size_t length)
{
    CSetupItemWidget::SetValue(data, length);
    uint16_t value = 0;
    if (GetValueData() && GetValueLength() >= sizeof(value))
        std::memcpy(&value, GetValueData(), sizeof(value));
    const auto angle = static_cast<int32_t>((endAngle - startAngle) * double(value) / RangeMaximum + startAngle + 90);
    for (CWidget* view : {needle, secondNeedle}) {
        if (view)
            view->SetRotation(angle);
    }
    // The number reads as the item's kind says, so that a signed dial shows its negative values as such.
    const uint64_t number = value;
    const ItemValueKind kind = IsNumericKind(GetValueKind()) ? GetValueKind() : ItemValueKind::ITEM_VALUE_UINT64;
    WideString shown = ItemValueToText(BytesOf(number), kind, display);
    if (label && shown) {
        text = std::move(shown);
        label->SetText(text.CStr());
    }
}

void CTickScale::SetLayoutData(void* data)
{
    CSetupItemWidget::SetLayoutData(data);
    if (const auto range = ReadNumericRange(data, GetLayoutKind()); range && range->isSigned)
        display = range->display;
}

void CTickScale::SetItemState(ItemState state)
{
    itemState = state;
    if (CWidget* frame = GetWidget()) {
        frame->SetVisible(state != ItemState::Hidden);
        frame->SetFocusable(state == ItemState::Normal);
    }
}

void CTickScale::OnWidthChanged()
{
    CFramedPanel::OnWidthChanged();
    if (!GetContent())
        return;
    for (CWidget* view : {needle, secondNeedle}) {
        if (view) {
            view->SetWidth(GetContent()->GetWidth());
            view->SetRotationCenterX(RotationCentre);
        }
    }
    if (label && label->GetWidget())
        label->GetWidget()->SetX(static_cast<int32_t>(GetContent()->GetWidth() * LabelPlace));
}

void CTickScale::OnHeightChanged()
{
    CFramedPanel::OnHeightChanged();
    if (!GetContent())
        return;
    for (CWidget* view : {needle, secondNeedle}) {
        if (view) {
            view->SetHeight(GetContent()->GetHeight());
            view->SetRotationCenterY(RotationCentre);
        }
    }
    if (label && label->GetWidget())
        label->GetWidget()->SetY(static_cast<int32_t>(GetContent()->GetHeight() * LabelPlace));
}
