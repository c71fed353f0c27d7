/*
 * Draws a value as a bar inside a frame. The constructor puts the bar into the content, SetValue
 * turns the value and its maximum into a percentage and a bar width, and the attribute and resize
 * overrides adjust the bar after the base class has done its part.
 */
#include "toolkit/widgets/progress_bar.h"

#include "toolkit/widgets/theme.h"

uint32_t ProgressPercent(uint32_t value, uint32_t maximum)
{
    if (maximum == 0)
        maximum = 100;
    // The product is formed in 64 bits: 3000000000 of 4000000000 gives 75, where 32 bits would
    // wrap. 300 of 200 is held at 100.
    return static_cast<uint32_t>(std::min<uint64_t>(uint64_t{value} * 100 / maximum, 100));
}

CProgressBar::CProgressBar(CWidget* parent) : CSetupItemWidget{parent}
{
    bar = new CWidget(GetContent());
    if (bar) {
        bar->SetWidth(2);
        bar->SetX(1);
        bar->SetY(1);
        bar->SetBackgroundColor(Theme::Accent);
    }
    if (CWidget* frame = GetWidget())
        frame->SetBackgroundColor(Theme::Line);
}

void CProgressBar::ApplyAttributes(const LAYOUT_ATTRIBUTE* list)
{
    CSetupItemWidget::ApplyAttributes(list);
    if (bar && backgroundColours[VisualState::Normal] != 0)
        bar->SetBackgroundColor(backgroundColours[VisualState::Normal]);
}

void CProgressBar::SetValue(void* data, size_t maximum)
{
    // The second argument is a maximum here, so the base gets the value's fixed size as the
    // length.
    CSetupItemWidget::SetValue(data, sizeof(uint32_t));
    CWidget* frame = GetWidget();
    if (!data || !bar || !frame)
        return;
    uint32_t value = 0;
    std::memcpy(&value, GetValueData(), sizeof(value));
    percent = ProgressPercent(value, static_cast<uint32_t>(std::min<size_t>(maximum, UINT32_MAX)));
    bar->SetVisible(true);
    // The frame loses one pixel on either side: 202 wide at 25 percent gives a bar of 50.
    bar->SetWidth(static_cast<int32_t>(int64_t{std::max(frame->GetWidth() - 2, 0)} * percent / 100));
}

void CProgressBar::SetItemState(ItemState state)
{
    CSetupItemWidget::SetItemState(state);
    if (GetWidget() && state == ItemState::Hidden)
        GetWidget()->SetVisible(false);
}

void CProgressBar::OnWidthChanged()
{
    CFramedPanel::OnWidthChanged();
    if (bar && GetContent())
        bar->SetWidth(GetContent()->GetWidth() - 1);
}

void CProgressBar::OnHeightChanged()
{
    CFramedPanel::OnHeightChanged();
    if (bar && GetContent())
        bar->SetHeight(GetContent()->GetHeight() - 2);
}
