/*
 * Shows one text in a label and keeps the sizes of the label and the item's frame in step. For a
 * dimension that the label sizes by itself, the frame follows the label in ShowText; otherwise the
 * label follows the frame's content area in the size handlers. ApplyAttributes settles which of
 * the two holds, so it has to run before a text is laid out. Colours follow the item's visual
 * state, and a colour of 0 mostly means that none was set.
 */
#include "toolkit/widgets/static_text.h"

#include "toolkit/display_scale.h"
#include "toolkit/widgets/theme.h"

CStaticText::CStaticText(CWidget* parent) : CSetupItemWidget{parent}
{
    label = new CTextLabel(GetContent());
    if (!label)
        return;
    label->Release(); // the label's widget holds it
    label->fontSize = ScaleY(Theme::TextSize);
    label->verticalAlignment = 0;
    if (CWidget* widget = label->GetWidget()) {
        widget->SetAutoHeight(true);
        widget->SetWidth(300);
        widget->SetForegroundColor(textColours[VisualState::Normal]);
    }
}

void CStaticText::OnClick(const PointerEvent&)
{
    if (itemState != ItemState::Normal)
        return;
    // The item callback below may let go of this item, so it is held until the handler returns.
    ItemKeepAlive keep{this};
    RefreshColors();
    CallItem(ITEM_EVENT_TEXT_CLICKED);
}

void CStaticText::OnFocusIn()
{
    CSetupItemWidget::OnFocusIn();
    RefreshColors();
}

void CStaticText::OnFocusOut()
{
    CSetupItemWidget::OnFocusOut();
    RefreshColors();
}

void CStaticText::OnWidthChanged()
{
    CFramedPanel::OnWidthChanged();
    CWidget* widget = LabelWidget();
    // A label that sizes its own width is left alone: ShowText takes the frame's width from it,
    // not the other way round.
    if (widget && !widget->GetAutoWidth() && GetContent())
        widget->SetWidth(GetContent()->GetWidth());
}

void CStaticText::OnHeightChanged()
{
    CFramedPanel::OnHeightChanged();
    CWidget* widget = LabelWidget();
    if (widget && !widget->GetAutoHeight() && GetContent())
        widget->SetHeight(GetContent()->GetHeight());
}

void CStaticText::ApplyAttributes(const LAYOUT_ATTRIBUTE* list)
{
    CSetupItemWidget::ApplyAttributes(list);
    CWidget* frame = GetWidget();
    CWidget* widget = LabelWidget();
    if (!frame || !widget)
        return;
    for (const auto& node : AttributeNodes{list}) {
        switch (node.code) {
        case LayoutAttr::LAYOUT_ATTR_ALIGNMENT:
            label->horizontalAlignment = node.Byte();
            widget->Invalidate();
            break;
        case LayoutAttr::LAYOUT_ATTR_VERTICAL_ALIGNMENT:
            // A text asked to sit in the middle of its box does so: the label's own alignment 1 ends it at the
            // bottom of a box taller than the text, as in a row or a title bar.
            label->verticalAlignment = node.Byte() == 1 ? CTextLabel::LabelMiddle : node.Byte();
            widget->Invalidate();
            break;
        case LayoutAttr::LAYOUT_ATTR_FIXED_HEIGHT:
            fixedHeight = node.Word();
            break;
        default:
            break;
        }
    }
    // A size of 0 means that the layout names none, and the scaled theme size from the constructor
    // stays.
    if (GetFontSize() != 0) {
        label->fontSize = static_cast<int32_t>(GetFontSize());
        widget->Invalidate();
    }
    label->fontId = GetFontGuid();
    // With no colour in the layout, the frame's present one is recorded as the normal one, so that
    // RefreshColors can return to it after another state.
    if (backgroundColours[VisualState::Normal] != 0)
        widget->SetBackgroundColor(backgroundColours[VisualState::Normal]);
    else
        backgroundColours[VisualState::Normal] = frame->GetBackgroundColor();
    widget->SetAutoHeight(frame->GetAutoHeight());
    widget->SetAutoWidth(frame->GetAutoWidth());
    // For a label of fixed height the frame's height replaces any fixed height read from the list
    // above. It is kept in 16 bits.
    if (!widget->GetAutoHeight())
        fixedHeight = static_cast<uint16_t>(frame->GetHeight());
}

void CStaticText::ShowText(WideString newText)
{
    CWidget* frame = GetWidget();
    CWidget* widget = LabelWidget();
    if (!frame || !widget)
        return;
    // A conversion that gave no text keeps what is shown; an empty text empties the label.
    if (newText) {
        // The label and frame get their fixed height back before the text is set, because an
        // earlier empty text may have shrunk the frame to 0.
        if (!newText.IsEmpty() && fixedHeight != 0) {
            if (!widget->GetAutoHeight())
                widget->SetHeight(fixedHeight);
            frame->SetHeight(fixedHeight);
        }
        // The text moves into the member first, so that the label is handed the item's own copy
        // and not a parameter that ends with this call.
        text = std::move(newText);
        label->SetText(text.CStr());
    }
    const bool empty = text.IsEmpty();
    // The fixed height acts as a minimum here, and the insets are added only when the label is
    // higher. With a fixed height of 20 and insets of 3, a label of 34 gives a frame of 34 + 6 =
    // 40, and a label of 16 gives 20. An empty text takes no height at all.
    if (widget->GetAutoHeight()) {
        const int32_t labelHeight = widget->GetHeight();
        if (empty)
            frame->SetHeight(0);
        else
            frame->SetHeight(fixedHeight < labelHeight ? labelHeight + 2 * GetContentInsetY() : fixedHeight);
    }
    if (widget->GetAutoWidth())
        frame->SetWidth(empty ? 0 : widget->GetWidth() + 2 * GetContentInsetX());
}

void CStaticText::SetValue(void* data, size_t length)
{
    CSetupItemWidget::SetValue(data, length);
    ShowText(data ? ItemValueToText({GetValueData(), GetValueLength()}, GetValueKind()) : WideString{});
}

void CStaticText::RefreshColors()
{
    CWidget* frame = GetWidget();
    CWidget* widget = LabelWidget();
    if (!frame || !widget)
        return;
    const VisualState state = CurrentVisualState();
    const uint32_t textColour = textColours[state];
    if (textColour != 0 && textColour != widget->GetForegroundColor()) {
        widget->SetForegroundColor(textColour);
        widget->Invalidate();
    }
    // The normal background is applied even when 0, so that it clears one left by another state.
    const uint32_t background = backgroundColours[state];
    if (background != frame->GetBackgroundColor() && (background != 0 || state == VisualState::Normal)) {
        frame->SetBackgroundColor(background);
        frame->Invalidate();
    }
}
