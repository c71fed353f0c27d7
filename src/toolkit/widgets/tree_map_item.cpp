/*
 * Shows a tree entry as a row and reports what the user does with it as one of two values.
 * Pointer, key and holder actions meet in Report, while changes of hover, focus and selection end
 * in RefreshColors, which derives fill, text colour, marker and icon from the shared flags.
 * ApplyAttributes stores the style and widths that SetValue later uses to size and place text,
 * icon and marker, so attributes must arrive before the value they are meant to shape.
 */
#include "toolkit/widgets/tree_map_item.h"

#include "toolkit/widgets/theme.h"

namespace {

// UEFI scan codes, compared with GetLastKeyScan in OnKeyAction.
constexpr uint16_t ScanDelete = 8;
constexpr uint16_t ScanF4 = 14;
constexpr int32_t HotMarkerSize = 10;
// The alpha of the text box while the row is selected but neither focused nor hovered.
constexpr uint8_t SelectedAlpha = 100;

} // namespace

CTreeMapItem::CTreeMapItem(CWidget* parent) : CSetupItemWidget{parent}
{
    CWidget* content = GetContent();
    // Returning here leaves the child widgets, the label and the holder null, which is why the
    // other methods test them before use.
    if (!content)
        return;
    marker = new CWidget(content);
    textBox = new CWidget(content);
    icon = new CWidget(content);
    if (textBox) {
        label = new CTextLabel(textBox);
        // Kept so that RefreshColors can put it back after the selected look has changed it.
        textBoxAlpha = textBox->GetAlpha();
    }
    if (label) {
        // The label stays in use as a plain pointer after this, so the destructor leaves it alone.
        label->Release();
        label->fontSize = ScaleY(Theme::TextSize);
        label->verticalAlignment = 1;
        label->multiLine = false;
        if (CWidget* widget = label->GetWidget()) {
            widget->SetForegroundColor(Theme::Text);
            widget->SetAutoSize(true);
            widget->SetX(Theme::Grid);
        }
    }
    if (marker)
        marker->SetVisible(false);
    if (CWidget* frame = GetWidget())
        frame->SetEnabled(true);
    fillColours[VisualState::Normal] = 0;
    fillColours[VisualState::Focused] = Theme::Raised;
    fillColours[VisualState::Hovered] = Theme::Raised;
    fillColours[VisualState::HoveredFocused] = Theme::Raised;
    holder = new CClickCallbackHolder(this, FireFromHolder);
}

CTreeMapItem::~CTreeMapItem()
{
    if (holder) {
        // The holder carries a raw pointer to this row, so the tie is cut before the reference is
        // given up.
        holder->Detach();
        holder->Release();
    }
}

void CTreeMapItem::Report(uint32_t value)
{
    // The callback gets the address of the parameter, so the value can be read only while the call
    // runs.
    if (CanReportToItem())
        CallItem(ITEM_EVENT_ACTIVATED, &value);
}

// The index is ignored, since the holder stands for a single action here, opening the entry.
void CTreeMapItem::FireFromHolder(void* owner, uint32_t)
{
    static_cast<CTreeMapItem*>(owner)->Report(OpenEntry);
}

void CTreeMapItem::Activate()
{
    // The row is still needed for the refresh after the callback has run, so it is held across
    // both.
    ItemKeepAlive keep{this};
    if (holder)
        holder->Fire(0);
    RefreshColors();
}

// Tells whether a point lies in the strip at the right end. With content 200 wide and 30 high, x
// from 178 to 200 and y from 1 to 30 count. Without content both sizes are 0 and no point fits.
bool CTreeMapItem::InMarkerEnd(const PointerEvent& event) const
{
    const int32_t width = GetContent() ? GetContent()->GetWidth() : 0;
    const int32_t height = GetContent() ? GetContent()->GetHeight() : 0;
    return width - MarkerEnd < event.x && event.x <= width && 0 < event.y && event.y <= height;
}

void CTreeMapItem::OnRelease(const PointerEvent& event)
{
    // Report may lead to the row being released, and the colours and the base call below still use
    // it.
    ItemKeepAlive keep{this};
    const CWidget* frame = GetWidget();
    // A release that a cancelled capture sends from far away is no release on the row.
    const bool inside =
        frame && event.x >= 0 && event.y >= 0 && event.x < frame->GetWidth() && event.y < frame->GetHeight();
    if (itemState == ItemState::Normal && inside) {
        // The marker end is left to OnClick, which reports RemoveEntry there; without this test
        // one press on the marker would ask for both opening and removing.
        if (!InMarkerEnd(event))
            Report(OpenEntry);
        RefreshColors();
    }
    CFramedPanel::OnRelease(event);
}

void CTreeMapItem::OnClick(const PointerEvent& event)
{
    if (itemState == ItemState::Normal && InMarkerEnd(event))
        Report(RemoveEntry);
}

bool CTreeMapItem::OnKeyAction(CONTROL_ACTION action)
{
    // Select is taken as handled without a report and does not reach the base class.
    if (action == CONTROL_ACTION::Select)
        return true;
    // For the other actions the scan code of the last key decides, whatever action came with it.
    const uint16_t scan = GetLastKeyScan();
    if (scan == ScanF4 || scan == ScanDelete) {
        ItemKeepAlive keep{this};
        Report(scan == ScanF4 ? OpenEntry : RemoveEntry);
        return true;
    }
    return CSetupItemWidget::OnKeyAction(action);
}

void CTreeMapItem::OnPointerEnter(const PointerEvent& event)
{
    if (itemState != ItemState::Normal)
        return;
    // The hot area is smaller than the strip of InMarkerEnd and only changes the marker's picture.
    // With content 200 by 30 it covers x 186 to 195 and y 11 to 25.
    const int32_t width = GetContent() ? GetContent()->GetWidth() : 0;
    const int32_t height = GetContent() ? GetContent()->GetHeight() : 0;
    const bool hot =
        width - 15 < event.x && event.x <= width - 5 && height / 2 - 5 < event.y && event.y <= height / 2 + 10;
    // Enter events are also used while the pointer is already over the row, to notice it moving on
    // or off the marker. One that changes nothing ends here.
    if (hot == markerHot && hovered)
        return;
    markerHot = hot;
    // Cleared first so that the base call meets a row that is not hovered, even if the pointer was
    // already on it.
    hovered = false;
    ItemKeepAlive keep{this};
    CSetupItemWidget::OnPointerEnter(event);
    RefreshColors();
    // NOLINTNEXTLINE(bugprone-parent-virtual-call): the item's own part ran above; the event goes on to the parent.
    CComponent::OnPointerEnter(event);
}

void CTreeMapItem::OnPointerLeave(const PointerEvent& event)
{
    if (itemState != ItemState::Normal)
        return;
    ItemKeepAlive keep{this};
    CSetupItemWidget::OnPointerLeave(event);
    // Cleared before the refresh, which picks the marker's picture by it.
    markerHot = false;
    RefreshColors();
    // NOLINTNEXTLINE(bugprone-parent-virtual-call): the item's own part ran above; the event goes on to the parent.
    CComponent::OnPointerLeave(event);
}

void CTreeMapItem::OnFocusIn()
{
    CSetupItemWidget::OnFocusIn();
    RefreshColors();
}

void CTreeMapItem::OnFocusOut()
{
    CSetupItemWidget::OnFocusOut();
    // If the pointer is still on the marker, the next enter event differs from this flag and sets
    // it again.
    markerHot = false;
    RefreshColors();
}

void CTreeMapItem::UpdateSelected()
{
    CSetupItemWidget::UpdateSelected();
    RefreshColors();
}

void CTreeMapItem::OnWidthChanged()
{
    CFramedPanel::OnWidthChanged();
    if (textBox && GetContent())
        textBox->SetWidth(GetContent()->GetWidth());
}

void CTreeMapItem::OnHeightChanged()
{
    CFramedPanel::OnHeightChanged();
    if (textBox && GetContent())
        textBox->SetHeight(GetContent()->GetHeight());
}

void CTreeMapItem::ApplyAttributes(const LAYOUT_ATTRIBUTE* list)
{
    CSetupItemWidget::ApplyAttributes(list);
    CWidget* frame = GetWidget();
    CWidget* widget = label ? label->GetWidget() : nullptr;
    if (!frame || !widget || !textBox || !icon || !marker)
        return;
    for (const auto& node : AttributeNodes{list}) {
        // A node used for the label's placement does not reach the switch below.
        if (ApplyLabelPlacement(widget, node))
            continue;
        switch (static_cast<uint32_t>(node.code)) {
        case 330:
            widget->SetAutoHeight(node.Flag());
            break;
        case 349:
            textBox->SetAutoSize(node.Flag());
            break;
        case 350:
            icon->SetWidth(node.Number());
            icon->SetHeight(node.Number());
            break;
        // The number is applied to the frame now and also kept, because SetValue gives it to the
        // label before the text is measured.
        case 351:
            frame->SetWidth(node.Number());
            textWidth = node.Number();
            break;
        case 352:
            style = node.Byte();
            break;
        case 397:
            focusedLabelBackground = node.Colour();
            break;
        case 604:
            markerImage = node.Word();
            break;
        case 605:
            hotMarkerImage = node.Word();
            marker->SetWidth(HotMarkerSize);
            marker->SetHeight(HotMarkerSize);
            break;
        default:
            break;
        }
    }
    label->fontId = GetFontGuid();
    // Size 0 means none was given, and the label keeps the size it has.
    if (GetFontSize() != 0) {
        label->fontSize = static_cast<int32_t>(GetFontSize());
        widget->Invalidate();
    }
    // Zero means not set yet, so the frame's present colour becomes the normal fill that
    // RefreshColors returns to after hover or focus. A nonzero colour is kept when further lists
    // arrive.
    if (fillColours[VisualState::Normal] == 0)
        fillColours[VisualState::Normal] = frame->GetBackgroundColor();
    if (labelBackground == 0)
        labelBackground = widget->GetBackgroundColor();
    textBoxAlpha = textBox->GetAlpha();
    widget->SetHeight(frame->GetHeight());
    widget->SetWidth(frame->GetWidth());
}

void CTreeMapItem::SetValue(void* data, size_t length)
{
    CSetupItemWidget::SetValue(data, length);
    CWidget* frame = GetWidget();
    CWidget* widget = label ? label->GetWidget() : nullptr;
    if (!data || !frame || !widget || !textBox || !icon || !marker || !GetContent())
        return;
    WideString shown = ItemValueToText({GetValueData(), GetValueLength()}, GetValueKind());
    // A value that yields no text leaves the row's earlier text and layout in place.
    if (!shown)
        return;
    text = std::move(shown);
    const int32_t height = frame->GetHeight();
    if (style == 1 || style == 2) {
        if (!textBox->GetAutoSize())
            return;
        // The order matters: the label starts from textWidth, then gets its text, and only then is
        // its width read, since sizing itself may have changed it.
        widget->SetWidth(textWidth);
        label->SetText(text.CStr());
        const bool hasIcon = iconImages[0].id || iconImages[1].id || iconImages[4].id || iconImages[3].id;
        if (hasIcon) {
            // With a label 100 wide and an icon 16 wide the frame becomes 125. Style 1 puts the
            // icon at 2 and the text at 21; style 2 puts the text at 2 and the icon at 105.
            frame->SetWidth(widget->GetWidth() + icon->GetWidth() + 9);
            textBox->SetWidth(widget->GetWidth());
            icon->SetX(style == 1 ? 2 : textBox->GetWidth() + 5);
            textBox->SetX(style == 1 ? icon->GetWidth() + 5 : 2);
            widget->SetY(height / 2 - widget->GetHeight() / 2);
            // An icon as high as the row or higher keeps its y instead of being centred.
            if (icon->GetHeight() < height)
                icon->SetY(height / 2 - icon->GetHeight() / 2);
        } else {
            frame->SetWidth(widget->GetWidth());
        }
    } else if (textBox->GetAutoSize()) {
        widget->SetWidth(textWidth);
        label->SetText(text.CStr());
        textBox->SetWidth(widget->GetWidth());
        frame->SetWidth(widget->GetWidth());
    } else {
        label->SetText(text.CStr());
    }
    // Placed last, because the branches above may have changed the frame's width. A marker of 10
    // by 10 in content of 200 by 30 lands at 185, 10.
    marker->SetX(GetContent()->GetWidth() - marker->GetWidth() - 5);
    marker->SetY(GetContent()->GetHeight() / 2 - marker->GetHeight() / 2);
}

void CTreeMapItem::RefreshColors()
{
    CWidget* frame = GetWidget();
    CWidget* widget = label ? label->GetWidget() : nullptr;
    if (!frame || !widget || !textBox || !icon || !marker)
        return;
    VisualState state = CurrentVisualState();
    // A selected row without focus or hover borrows entry 1 of the pictures and colours, toned
    // down by a weaker fill and alpha.
    const bool selectedOnly = selected && !focused && state == VisualState::Normal;
    const size_t picture = selectedOnly ? 1 : static_cast<size_t>(state);
    const bool normal = state == VisualState::Normal && !selectedOnly;
    const ItemImage& image = stateImages[picture];
    uint32_t fill = fillColours.of[picture];
    // Replaces the top byte with 0x14, so 0xFF336699 becomes 0x14336699. A zero fill is left
    // alone, since it means there is none.
    if (selectedOnly && fill != 0)
        fill = (fill & 0x00FFFFFF) + 0x14000000;
    // A picture takes the place of the fill. Without one, a zero fill is skipped except in the
    // normal state, where it must be written to clear the fill of an earlier state.
    if (image.IsSet())
        ShowImage(textBox, image);
    else if ((fill != 0 || normal) && fill != frame->GetBackgroundColor())
        frame->SetBackgroundColor(fill);
    textBox->SetAlpha(selectedOnly ? SelectedAlpha : textBoxAlpha);
    const uint32_t textColour = textColours.of[picture];
    if (textColour != 0 && textColour != widget->GetForegroundColor())
        widget->SetForegroundColor(textColour);
    if (state != VisualState::Disabled) {
        const bool focusLook = focused || selectedOnly || state == VisualState::HoveredFocused;
        const uint32_t background = focusLook ? focusedLabelBackground : labelBackground;
        // A zero background is written only outside the focus look, to bring the label back to
        // plain; in the focus look zero means no colour was given.
        if ((background != 0 || !focusLook) && background != widget->GetBackgroundColor())
            widget->SetBackgroundColor(background);
    }
    // The focused row is marked as the form pages' rows are, by a bar and not by its shade alone.
    focusMark.Show(frame, focused && state != VisualState::Disabled);
    // With either picture absent the marker is left alone here and stays hidden, as the
    // constructor made it.
    const bool markerEnabled = markerImage != 0 && hotMarkerImage != 0;
    if (markerEnabled) {
        const bool show = state == VisualState::Hovered || state == VisualState::HoveredFocused;
        marker->SetVisible(show);
        if (show) {
            marker->SetImageVisible(true);
            // The marker attributes carry only an image id, so the package is taken from the first
            // state image.
            marker->SetImage(stateImages[0].package, markerHot ? hotMarkerImage : markerImage);
        }
    }
    if (style == 1 || style == 2) {
        // The icon slots are normal, focused, hovered, hovered and focused, disabled.
        const size_t slot = state == VisualState::Disabled                                          ? 4
                            : state == VisualState::Hovered || state == VisualState::HoveredFocused ? 2
                            : focused || selectedOnly                                               ? 1
                                                                                                    : 0;
        if (iconImages[slot].id != 0) {
            icon->SetImageVisible(true);
            icon->SetImage(iconImages[slot].package, iconImages[slot].id);
        }
    }
    frame->Invalidate();
}
