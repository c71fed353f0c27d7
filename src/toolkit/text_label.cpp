#include "toolkit/text_label.h"

#include "common/text.h"
#include "toolkit/compositor.h"
#include "toolkit/fonts.h"
#include "toolkit/widget.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

constexpr char16_t Ellipsis = u'\u2026';
// A label that sizes its height keeps this much room over its lines, where the bottom placement leaves it.
constexpr int32_t HeightAllowance = 4;

// The greatest length up to the count that fits, for widths that grow with the length.
template <typename Fits>
size_t LongestFitting(size_t count, Fits fits)
{
    size_t fitting = 0;
    for (size_t high = count; fitting < high;) {
        const size_t middle = (fitting + high + 1) / 2;
        if (fits(middle))
            fitting = middle;
        else
            high = middle - 1;
    }
    return fitting;
}

} // namespace

CTextLabel::CTextLabel(CWidget* parent)
{
    auto* own = new CWidget(parent);
    if (own)
        own->SetOwner(this);
}

CTextLabel::~CTextLabel()
{
    FreeTextLayout(layout);
    FreePoolBuffer(text);
}

uint8_t CTextLabel::Mode() const
{
    if (multiLine)
        return wordBreak ? TEXT_WORD_WRAP : TEXT_CHARACTER_WRAP;
    return wordBreak ? TEXT_ONE_LINE_WORD : TEXT_ONE_LINE_CHARACTER;
}

gfx::Paint CTextLabel::MeasuringPaint() const
{
    gfx::Paint measuring;
    measuring.color = 0xFF000000;
    measuring.textSize = fontSize > 0 ? float(fontSize) : 12;
    measuring.antiAlias = true;
    measuring.typeface = FindLabelTypeface(fontId);
    return measuring;
}

void CTextLabel::SetText(const char16_t* newText, uint32_t)
{
    const int32_t previous = length;
    const size_t newLength = ViewOf(newText).size();
    auto* copy = static_cast<char16_t*>(AllocZeroedPool((newLength + 1) * sizeof(char16_t)));
    if (!copy)
        return;
    if (newLength)
        std::copy_n(newText, newLength, copy);
    FreePoolBuffer(std::exchange(text, copy));
    length = int32_t(newLength);
    if (length == 0 && previous == 0)
        return;
    CWidget* widget = GetWidget();
    if (!widget)
        return;
    const int32_t shadowExtra = widget->GetShadow() ? 2 * shadowMargin : 0;
    const gfx::Paint measuring = MeasuringPaint();
    const float left = float(horizontalMargin + xOffset);
    CWidget* parent = widget->GetParent();
    const float parentWidth = parent ? float(parent->GetWidth()) : float(widget->GetWidth());
    const float parentHeight = parent ? float(parent->GetHeight()) : float(widget->GetHeight());
    if (widget->GetAutoSize() || widget->GetAutoHeight()) {
        layout.placement = TEXT_PLACE_BOTTOM;
        layout.spacingFactor = lineSpacingFactor;
        layout.extraSpacing = extraLineSpacing;
        if (!widget->GetAutoSize())
            layout.mode = Mode();
        SetTextLayoutText(layout, text, size_t(length), &measuring);
        // The box comes from the widget's own width: its parent may be missing or of another size.
        const float ownWidth = widget->GetAutoSize() ? parentWidth : float(widget->GetWidth());
        layout.box = {left, float(verticalMargin), left + ownWidth - 2.0f * float(horizontalMargin) - float(rightInset),
                      float(verticalMargin) + parentHeight - 2.0f * float(verticalMargin)};
        const float height = BlockHeight(layout);
        const int32_t newHeight = int32_t(height + 2.0f * float(verticalMargin) + HeightAllowance) + shadowExtra;
        if (widget->GetAutoSize()) {
            const int32_t newWidth = 2 * horizontalMargin +
                                     MeasureTextWidth(layout.copy, layout.copy + layout.copyLength, measuring) -
                                     rightInset + shadowExtra;
            widget->SetHeight(newHeight);
            widget->SetWidth(newWidth);
        } else {
            widget->SetHeight(newHeight);
        }
        layout.paint = nullptr;
    } else if (widget->GetAutoWidth()) {
        TEXT_LAYOUT measure;
        measure.mode = TEXT_WORD_WRAP;
        measure.placement = TEXT_PLACE_BOTTOM;
        measure.spacingFactor = lineSpacingFactor;
        measure.extraSpacing = extraLineSpacing;
        SetTextLayoutText(measure, text, size_t(length), &measuring);
        widget->SetWidth(2 * horizontalMargin +
                         MeasureTextWidth(measure.copy, measure.copy + measure.copyLength, measuring) - rightInset +
                         shadowExtra);
        FreeTextLayout(measure);
    }
    widget->Invalidate();
}

// A one-line label draws one line however long its text: its block is that line alone, so that a text too wide for
// the box neither makes the label taller nor is placed as if it wrapped.
float CTextLabel::BlockHeight(const TEXT_LAYOUT& target) const
{
    const float height = MeasureTextLayoutHeight(target);
    if (multiLine || !target.paint)
        return height;
    return std::min(height, target.paint->textSize * target.spacingFactor + target.extraSpacing);
}

// Alignment 1 moves the box top down by half the free height and then places the block at the bottom of what is
// left, so that the text ends at the box bottom. Alignment 3 places the block at the bottom of a box shortened by half
// the height that is free beyond the allowance: the block then sits in the middle of the box, where it sits in a label
// that sized its height and lies in the middle of the same box.
void CTextLabel::ApplyVerticalAlignment(TEXT_LAYOUT& target, gfx::Rect& box)
{
    target.box = box;
    const float height = BlockHeight(target);
    if (verticalAlignment == 0) {
        target.placement = TEXT_PLACE_TOP;
    } else if (verticalAlignment == 1) {
        target.placement = TEXT_PLACE_BOTTOM;
        box.top += (box.Height() - height) * 0.5f;
    } else if (verticalAlignment == LabelMiddle) {
        target.placement = TEXT_PLACE_BOTTOM;
        box.bottom -= std::max(box.Height() - height - float(HeightAllowance), 0.0f) * 0.5f;
    } else if (verticalAlignment == 2) {
        box.top = box.bottom - height;
    }
}

void CTextLabel::Paint(gfx::Canvas& canvas)
{
    CWidget* widget = GetWidget();
    if (!widget)
        return;
    if (length == 0) {
        if (cursorShown)
            DrawEmptyCursor(canvas);
        return;
    }
    if (widget->GetShadow())
        DrawShadowText(canvas);
    paint.antiAlias = true;
    paint.blurRadius = glow ? float(glowRadius) : 0;
    paint.blurStyle = gfx::BlurStyle(std::clamp(widget->GetBlurStyle(), 0, 3));
    paint.typeface = FindLabelTypeface(fontId);
    const float width = float(widget->GetWidth());
    textBox = {float(horizontalMargin + xOffset), float(verticalMargin),
               float(horizontalMargin + xOffset) + width - 2.0f * float(horizontalMargin) - float(rightInset),
               float(widget->GetHeight() - verticalMargin)};
    paint.textSize = fontSize > 0 ? float(fontSize) : 12;
    paint.color = widget->GetForegroundColor();
    paint.style = gfx::PaintStyle::Fill;
    layout.mode = Mode();
    layout.spacingFactor = lineSpacingFactor;
    layout.extraSpacing = extraLineSpacing;
    SetTextLayoutText(layout, text, size_t(length), &paint);
    ApplyVerticalAlignment(layout, textBox);
    const float w = float(MeasureTextWidth(layout.copy, layout.copy + layout.copyLength, paint));
    const int32_t middle = widget->GetWidth() / 2; // a whole pixel
    if (horizontalAlignment == 1)
        textBox.left = float(middle) - w * 0.5f;
    else if (horizontalAlignment == 2)
        textBox.left = width - w;
    layout.cursorShown = cursorShown;
    layout.cursorPosition = cursorPosition;
    layout.box = textBox;
    const size_t fitting =
        ellipsis && !multiLine ? FittingLength(layout.copy, layout.copyLength, textBox.Width()) : layout.copyLength;
    if (fitting == layout.copyLength) {
        DrawTextLayout(layout, canvas, layout.copy, layout.copyLength, paint);
        return;
    }
    // With its end kept, the start takes half the room and the end what the start leaves of it.
    size_t head = fitting, tail = 0;
    if (keepsEnd) {
        head = FittingLength(layout.copy, layout.copyLength, textBox.Width() / 2);
        const float ellipsisWidth = float(MeasureTextWidth(&Ellipsis, &Ellipsis + 1, paint));
        const float left =
            textBox.Width() - float(MeasureTextWidth(layout.copy, layout.copy + head, paint)) - ellipsisWidth;
        tail = FittingEndLength(layout.copy + head, layout.copyLength - head, left);
    }
    auto* cut = static_cast<char16_t*>(AllocZeroedPool((head + tail + 2) * sizeof(char16_t)));
    if (!cut) {
        DrawTextLayout(layout, canvas, layout.copy, layout.copyLength, paint);
        return;
    }
    std::copy_n(layout.copy, head, cut);
    cut[head] = Ellipsis;
    std::copy_n(layout.copy + layout.copyLength - tail, tail, cut + head + 1);
    DrawTextLayout(layout, canvas, cut, head + 1 + tail, paint);
    FreePoolBuffer(cut);
}

size_t CTextLabel::FittingEndLength(const char16_t* start, size_t count, float width) const
{
    if (!start || count == 0 || !paint.typeface || width <= 0)
        return 0;
    const char16_t* end = start + count;
    size_t fitting = LongestFitting(
        count, [&](size_t length) { return float(MeasureTextWidth(end - length, end, paint)) <= width; });
    // A surrogate pair is kept whole, and spaces after the ellipsis are dropped.
    if (fitting > 0 && fitting < count && end[-static_cast<ptrdiff_t>(fitting)] >= 0xDC00 &&
        end[-static_cast<ptrdiff_t>(fitting)] < 0xE000)
        --fitting;
    while (fitting > 0 && end[-static_cast<ptrdiff_t>(fitting)] == u' ')
        --fitting;
    return fitting;
}

size_t CTextLabel::FittingLength(const char16_t* start, size_t count, float width) const
{
    if (!start || count == 0 || !paint.typeface || float(MeasureTextWidth(start, start + count, paint)) <= width)
        return count;
    const float room = width - float(MeasureTextWidth(&Ellipsis, &Ellipsis + 1, paint));
    size_t fitting = LongestFitting(
        count, [&](size_t length) { return float(MeasureTextWidth(start, start + length, paint)) <= room; });
    // A surrogate pair is kept whole, and spaces before the ellipsis are dropped.
    if (fitting > 0 && start[fitting - 1] >= 0xD800 && start[fitting - 1] < 0xDC00)
        --fitting;
    while (fitting > 0 && start[fitting - 1] == u' ')
        --fitting;
    return fitting;
}

void CTextLabel::DrawShadowText(gfx::Canvas& canvas)
{
    CWidget* widget = GetWidget();
    gfx::Paint shadow;
    shadow.blurRadius = float(shadowMargin - 2);
    shadow.blurStyle = gfx::BlurStyle::Normal;
    shadow.color = shadowColor;
    shadow.typeface = FindLabelTypeface(fontId);
    shadow.textSize = fontSize > 0 ? float(fontSize) : 12;
    shadow.antiAlias = true;
    TEXT_LAYOUT shadowLayout;
    shadowLayout.mode = multiLine ? TEXT_WORD_WRAP : TEXT_ONE_LINE_WORD;
    shadowLayout.placement = TEXT_PLACE_BOTTOM;
    shadowLayout.spacingFactor = lineSpacingFactor;
    shadowLayout.extraSpacing = extraLineSpacing;
    const float shift = float(shadowMargin - 2);
    const float width = float(widget->GetWidth()) - 2.0f * float(horizontalMargin) - float(rightInset);
    const float height = float(widget->GetHeight() - 2 * verticalMargin);
    gfx::Rect box =
        gfx::Rect::Sized(float(xOffset + horizontalMargin) + shift, float(verticalMargin) + shift, width, height);
    SetTextLayoutText(shadowLayout, text, size_t(length), &shadow);
    ApplyVerticalAlignment(shadowLayout, box);
    shadowLayout.box = box;
    shadowLayout.cursorShown = cursorShown;
    shadowLayout.cursorPosition = cursorPosition;
    DrawTextLayout(shadowLayout, canvas, shadowLayout.copy, shadowLayout.copyLength, shadow);
    FreeTextLayout(shadowLayout);
}

void CTextLabel::DrawEmptyCursor(gfx::Canvas& canvas)
{
    gfx::Paint line;
    line.color = GetWidget()->GetForegroundColor();
    line.blurRadius = glow ? float(glowRadius) : 0;
    line.typeface = FindLabelTypeface(fontId);
    line.textSize = fontSize > 0 ? float(fontSize) : 12;
    if (!line.typeface)
        return;
    const float x = float(xOffset + horizontalMargin);
    const float y = float(verticalMargin) - line.typeface->Metrics(line.textSize).ascent;
    canvas.DrawLine(x, y, x, y - 16, line);
}
