#include "toolkit/widgets/labeled_state_image.h"

#include "toolkit/widgets/theme.h"

namespace {

constexpr auto LabelXCode = static_cast<LayoutAttr>(403);
constexpr auto LabelYCode = static_cast<LayoutAttr>(404);
constexpr int32_t LabelWidth = 50;
constexpr double DefaultFontSize = 9.0;

} // namespace

CLabeledStateImage::CLabeledStateImage(CWidget* parent) : CStateImage{parent}
{
    label = new CTextLabel(mainView);
    if (label)
        label->Release();
}

void CLabeledStateImage::ApplyAttributes(const LAYOUT_ATTRIBUTE* list)
{
    CStateImage::ApplyAttributes(list);
    CWidget* widget = LabelWidget();
    if (!widget)
        return;
    for (const auto& node : AttributeNodes{list}) {
        if (node.code == LabelXCode)
            labelX = node.Number();
        else if (node.code == LabelYCode)
            labelY = node.Number();
    }
    if (backgroundColours[VisualState::Normal] != 0)
        widget->SetBackgroundColor(backgroundColours[VisualState::Normal]);
    label->fontSize = ScaleY(GetFontSize() ? double(GetFontSize()) : DefaultFontSize);
    widget->SetAutoSize(true);
    widget->SetWidth(LabelWidth);
    widget->SetForegroundColor(Theme::Text);
}

void CLabeledStateImage::SetValue(void* data, size_t length)
{
    CStateImage::SetValue(data, length);
    CWidget* widget = LabelWidget();
    CWidget* content = GetContent();
    if (!widget || !content || !data || length == 0)
        return;
    // A text that could not be read keeps the shown one; an empty text empties the label.
    WideString shown = ReadWideString({GetValueData(), GetValueLength()});
    if (!shown)
        return;
    text = std::move(shown);
    label->SetText(text.CStr());
    if (labelX == -1 && labelY == -1) {
        widget->SetX((content->GetWidth() - 3) / 2 - widget->GetWidth() / 2);
        widget->SetY(content->GetHeight() / 2 - widget->GetHeight() / 2);
    } else {
        widget->SetX(labelX);
        widget->SetY(labelY);
    }
}

void CLabeledStateImage::SetItemState(ItemState state)
{
    CStateImage::SetItemState(state);
    if (CWidget* widget = LabelWidget())
        widget->SetVisible(state != ItemState::Hidden);
}
