/*
 * Runs a push button made of an icon, a text box and a label inside the box. Clicks, the Select
 * key and, if so set, gaining the focus meet in Activate, which fires the callback holder; that
 * calls FireClick, and FireClick reports to the item's callback. Texts arrive through SetValue or
 * SetText and are placed by LayOutText, which may resize the frame around them. Each change of
 * hover, focus or selection ends in RefreshColors, which works out the whole look again from the
 * current flags. ApplyAttributes has to come before a text, since the layout of the text depends
 * on what it sets.
 */
#include "toolkit/widgets/text_button.h"

#include "toolkit/display_scale.h"
#include "toolkit/widgets/theme.h"

#include <algorithm>

namespace {

// For the state pictures and their flags, which are indexed by the state's own value; the icons
// have an order of their own.
constexpr size_t Slot(VisualState state)
{
    return static_cast<size_t>(state);
}

// The icon slots are kept in the order normal, focused, hovered, hovered and focused, disabled.
constexpr size_t IconSlot(VisualState state)
{
    switch (state) {
    case VisualState::Focused:
        return 1;
    case VisualState::Hovered:
        return 2;
    case VisualState::HoveredFocused:
        return 3;
    case VisualState::Disabled:
        return 4;
    default:
        return 0;
    }
}

} // namespace

CTextButton::CTextButton(CWidget* parent) : CSetupItemWidget{parent}
{
    // The icon comes first so that the text box lies above it.
    icon = new CWidget(GetContent());
    textBox = new CWidget(GetContent());
    if (textBox)
        label = new CTextLabel(textBox);
    if (label) {
        label->Release();
        label->fontSize = ScaleY(Theme::TextSize);
        label->verticalAlignment = 1;
        if (CWidget* widget = label->GetWidget()) {
            widget->SetForegroundColor(textColours[VisualState::Normal]);
            widget->SetX(Theme::Grid);
            widget->SetAutoSize(true);
            widget->SetAutoHeight(true);
            // The label is as high as its lines: it keeps to the middle of the text box whichever of the two
            // changes its height, so that a button's text sits in the middle of the button.
            widget->SetVerticalAlignment(WidgetAlignment::Centre);
        }
    }
    if (CWidget* frame = GetWidget())
        frame->SetEnabled(true);
    // RefreshColors puts the text box back to this alpha, so it is noted here and again once the
    // attributes have been applied.
    if (textBox)
        textBoxAlpha = textBox->GetAlpha();
    clickHolder = new CClickCallbackHolder(this, FireClick);
}

CTextButton::~CTextButton()
{
    // The holder is counted and may outlive this button through another reference. It is detached
    // first because it was given a plain pointer to the button.
    if (clickHolder) {
        clickHolder->Detach();
        clickHolder->Release();
    }
}

void CTextButton::ReportHover(uint32_t event, uint32_t value)
{
    // The callback gets the address of this call's own parameter, so the value can be read only
    // until CallItem returns.
    if (CanReportToItem())
        CallItem(event, &value);
}

void CTextButton::OnClick(const PointerEvent&)
{
    // A button that activates on focus ignores clicks, because OnFocusIn already fires for it.
    if (itemState != ItemState::Normal || activateOnFocus)
        return;
    Activate();
}

void CTextButton::OnPointerEnter(const PointerEvent& event)
{
    // A repeated enter is dropped while the pointer is already counted as inside, so the entered
    // event is not reported twice in a row.
    if (itemState != ItemState::Normal || hovered)
        return;
    ItemKeepAlive keep{this};
    CSetupItemWidget::OnPointerEnter(event);
    RefreshColors();
    // NOLINTNEXTLINE(bugprone-parent-virtual-call): the item's own part ran above; the event goes on to the parent.
    CComponent::OnPointerEnter(event);
    if (hoverEvents)
        ReportHover(ITEM_EVENT_POINTER_ENTERED, 0);
}

void CTextButton::OnPointerLeave(const PointerEvent& event)
{
    if (itemState != ItemState::Normal)
        return;
    ItemKeepAlive keep{this};
    CSetupItemWidget::OnPointerLeave(event);
    RefreshColors();
    // NOLINTNEXTLINE(bugprone-parent-virtual-call): the item's own part ran above; the event goes on to the parent.
    CComponent::OnPointerLeave(event);
    if (hoverEvents)
        ReportHover(ITEM_EVENT_POINTER_LEFT, 1);
}

bool CTextButton::OnKeyAction(CONTROL_ACTION action)
{
    // Select fires even when activateOnFocus is set, unlike a click. FireClick still decides
    // whether the item hears of it.
    if (action != CONTROL_ACTION::Select)
        return CSetupItemWidget::OnKeyAction(action);
    Activate();
    return true;
}

void CTextButton::OnFocusIn()
{
    ItemKeepAlive keep{this};
    CSetupItemWidget::OnFocusIn();
    // Activation takes the place of the focus report: a button that activates on focus does not
    // send the gained event. For the others it is sent whether or not hoverEvents is set.
    if (activateOnFocus) {
        if (itemState == ItemState::Normal)
            Activate();
    } else {
        ReportHover(ITEM_EVENT_FOCUS_GAINED, 1);
    }
    RefreshColors();
}

void CTextButton::OnFocusOut()
{
    ItemKeepAlive keep{this};
    CSetupItemWidget::OnFocusOut();
    // Losing the focus also ends the hover, even if the pointer has not moved. The next enter is
    // then accepted as a new one, and the colours below are chosen without the hover.
    hovered = false;
    if (hoverEvents)
        ReportHover(ITEM_EVENT_POINTER_LEFT, 1);
    ReportHover(ITEM_EVENT_FOCUS_LOST, 0);
    RefreshColors();
}

void CTextButton::OnWidthChanged()
{
    CFramedPanel::OnWidthChanged();
    if (textBox && GetContent())
        textBox->SetWidth(GetContent()->GetWidth());
    // Comes after the text box has its new width, which the fit measures against.
    FitLabelToTextBox();
}

void CTextButton::CutLongText(bool keepEnd)
{
    // A text box that grows with its text cuts nothing.
    if (!LabelWidget() || !textBox || textBox->GetAutoSize())
        return;
    // Both choices are kept, so that the cut is worked out again whenever the width, the
    // attributes or, in the plain text layout, the text changes.
    cutsLongText = true;
    keepsEnd = keepEnd;
    FitLabelToTextBox();
}

// The label takes its text's own size, as it does in every button; only a text wider than the box goes on one line
// of the box's width, cut where an ellipsis still fits.
void CTextButton::FitLabelToTextBox()
{
    CWidget* widget = LabelWidget();
    if (!cutsLongText || !widget || !textBox || !text)
        return;
    // The label's offset counts once as a left margin, and twice when the end is kept, to leave
    // the same margin on the right. With a box of 200 and an offset of 8 the room is 192 or 184. A
    // box narrower than its margins gives 0 and not a negative width.
    const int32_t room = std::max(textBox->GetWidth() - widget->GetX() * (keepsEnd ? 2 : 1), 0);
    // Any earlier cut is undone before measuring. Without this, a box that has grown would still
    // show the text on one line with its ellipsis.
    label->multiLine = true;
    label->wordBreak = true;
    label->ellipsis = false;
    label->keepsEnd = keepsEnd;
    widget->SetAutoSize(true);
    label->SetText(text.CStr());
    if (widget->GetWidth() <= room)
        return;
    label->multiLine = false;
    label->wordBreak = false;
    label->ellipsis = true;
    widget->SetAutoSize(false);
    widget->SetAutoHeight(true);
    widget->SetWidth(room);
    // Measured again as one line, so that the cut text sits where a text that fits would.
    label->SetText(text.CStr());
}

void CTextButton::OnHeightChanged()
{
    CFramedPanel::OnHeightChanged();
    if (textBox && GetContent())
        textBox->SetHeight(GetContent()->GetHeight());
}

void CTextButton::UpdateSelected()
{
    CSetupItemWidget::UpdateSelected();
    RefreshColors();
}

void CTextButton::Activate()
{
    // What the callback does may release the button, which is still needed for the refresh after
    // it.
    ItemKeepAlive keep{this};
    if (clickHolder)
        clickHolder->Fire(0);
    RefreshColors();
}

void CTextButton::FireClick(void* owner, uint32_t)
{
    auto* button = static_cast<CTextButton*>(owner);
    // The hover is reported as over before the activation, so a receiver has to accept a left
    // event that is followed by another when the pointer really leaves.
    if (button->hoverEvents)
        button->ReportHover(ITEM_EVENT_POINTER_LEFT, 1);
    const CWidget* frame = button->GetWidget();
    // A disabled frame reports only when fireWhenDisabled is set, and nothing is reported without
    // a callback and user data that belongs to an item.
    if (frame && (frame->GetEnabled() || button->fireWhenDisabled) && button->HasItemCallback() &&
        IsItemUserData(button->GetUserData()))
        button->CallItem(ITEM_EVENT_ACTIVATED);
}

void CTextButton::ApplyAttributes(const LAYOUT_ATTRIBUTE* list)
{
    CSetupItemWidget::ApplyAttributes(list);
    CWidget* frame = GetWidget();
    CWidget* widget = LabelWidget();
    if (!frame || !widget || !textBox || !icon)
        return;
    for (const auto& node : AttributeNodes{list}) {
        switch (node.code) {
        case LayoutAttr::LAYOUT_ATTR_ALIGNMENT:
            label->horizontalAlignment = node.Byte();
            break;
        case LayoutAttr::LAYOUT_ATTR_VERTICAL_ALIGNMENT:
            label->verticalAlignment = node.Byte();
            break;
        case LayoutAttr::LAYOUT_ATTR_AUTO_HEIGHT:
            // Here the text box grows and the label stops sizing itself; the label's own auto
            // height, further down, leaves the box alone.
            widget->SetAutoSize(false);
            textBox->SetAutoHeight(true);
            break;
        case LayoutAttr::LAYOUT_ATTR_AUTO_SIZE:
            widget->SetAutoSize(node.Flag());
            break;
        case LayoutAttr::LAYOUT_ATTR_LABEL_X:
            widget->SetX(node.Number());
            break;
        case LayoutAttr::LAYOUT_ATTR_TEXT_BOX_AUTO_SIZE:
            textBox->SetAutoSize(node.Flag());
            break;
        case LayoutAttr::LAYOUT_ATTR_ICON_SIZE:
            icon->SetWidth(node.Number());
            icon->SetHeight(node.Number());
            break;
        case LayoutAttr::LAYOUT_ATTR_TEXT_WIDTH:
            frame->SetWidth(node.Number());
            // Kept beside the frame's width because LayOutText sets the frame's width again from
            // the text, and needs the width asked for to wrap the next one.
            textWidth = node.Number();
            break;
        case LayoutAttr::LAYOUT_ATTR_ICON_LAYOUT:
            iconLayout = static_cast<IconLayout>(node.Byte());
            break;
        case LayoutAttr::LAYOUT_ATTR_ACTIVATE_ON_FOCUS:
            activateOnFocus = node.Flag();
            break;
        case LayoutAttr::LAYOUT_ATTR_PLAIN_LABEL_BACKGROUND:
            plainLabelBackground = node.Colour();
            break;
        case LayoutAttr::LAYOUT_ATTR_FOCUSED_LABEL_BACKGROUND:
            focusedLabelBackground = node.Colour();
            break;
        case LayoutAttr::LAYOUT_ATTR_FIRE_WHEN_DISABLED:
            fireWhenDisabled = node.Flag();
            break;
        case LayoutAttr::LAYOUT_ATTR_HOVER_EVENTS:
            hoverEvents = node.Flag();
            break;
        case LayoutAttr::LAYOUT_ATTR_LABEL_AUTO_HEIGHT:
            widget->SetAutoSize(false);
            widget->SetAutoHeight(true);
            break;
        default:
            break;
        }
    }
    // The normal state is left out because RefreshColors asks its picture directly.
    for (const auto state :
         {VisualState::Hovered, VisualState::Disabled, VisualState::Focused, VisualState::HoveredFocused})
        hasImage[Slot(state)] = stateImages[Slot(state)].IsSet();
    label->fontId = GetFontGuid();
    if (GetFontSize() != 0) {
        label->fontSize = static_cast<int32_t>(GetFontSize());
        widget->Invalidate();
    }
    // Colours that the layout does not name are taken from the widgets as they stand, so that the
    // normal state can restore them after a hover or focus.
    if (backgroundColours[VisualState::Normal] == 0)
        backgroundColours[VisualState::Normal] = frame->GetBackgroundColor();
    if (plainLabelBackground == 0)
        plainLabelBackground = widget->GetBackgroundColor();
    textBoxAlpha = textBox->GetAlpha();
    widget->SetHeight(frame->GetHeight());
    // The label reaches from its offset to the frame's right edge: a frame of 120 and an offset of
    // 8 give 112. The fit comes last because it may replace this width.
    widget->SetWidth(frame->GetWidth() - widget->GetX());
    FitLabelToTextBox();
}

// Goes by the resource id alone, and one icon in any state is enough for the layout to make room.
bool CTextButton::HasIcon() const
{
    for (const auto& image : iconImages) {
        if (image.id != 0)
            return true;
    }
    return false;
}

void CTextButton::SetValue(void* data, size_t length)
{
    CSetupItemWidget::SetValue(data, length);
    // Null data reaches the base class but leaves the shown text and its layout alone, as does a
    // value that gives no text.
    if (!data)
        return;
    WideString shown = ItemValueToText({GetValueData(), GetValueLength()}, GetValueKind());
    if (!shown)
        return;
    text = std::move(shown);
    LayOutText(true);
}

// Changes only what is shown; the item's stored value stays. The text is copied, so the caller's
// buffer need not last, and a copy that fails keeps the old text.
void CTextButton::SetText(WideView newText)
{
    WideString copy = WideString::Copy(newText);
    if (!copy)
        return;
    text = std::move(copy);
    LayOutText(false);
}

void CTextButton::LayOutText(bool fromValue)
{
    CWidget* frame = GetWidget();
    CWidget* widget = LabelWidget();
    if (!frame || !widget || !textBox || !icon)
        return;
    const bool withIcon = HasIcon();
    IconLayout layout = iconLayout;
    // The stacked layout resizes the whole frame, so only a text from the item's value uses it.
    // One set directly is laid out as plain text.
    if (!fromValue && layout == IconLayout::IconAbove)
        layout = IconLayout::TextOnly;
    const auto show = [&] { label->SetText(text.CStr()); };

    switch (layout) {
    case IconLayout::IconAbove:
        // The width is set before the text so that the label wraps to it, and the heights read
        // below belong to the wrapped text.
        widget->SetWidth(textWidth);
        show();
        if (!withIcon)
            return;
        frame->SetWidth(textWidth);
        // With a text width of 100, an icon of 32 by 32 and a label of 60 by 18, the frame becomes
        // 100 by 50. The icon sits at x 50 - 16 = 34, the text box starts at y 32, and the label
        // has x 50 - 30 = 20 inside it.
        frame->SetHeight(icon->GetHeight() + widget->GetHeight());
        icon->SetX(textWidth / 2 - icon->GetWidth() / 2);
        icon->SetY(0);
        textBox->SetX(0);
        textBox->SetY(icon->GetHeight());
        textBox->SetWidth(textWidth);
        textBox->SetHeight(widget->GetHeight());
        widget->SetX(textWidth / 2 - widget->GetWidth() / 2);
        widget->SetY(0);
        return;
    case IconLayout::IconLeft:
    case IconLayout::IconRight:
        if (textBox->GetAutoSize()) {
            widget->SetWidth(textWidth);
            show();
        } else {
            // A text handed directly to a button of fixed size would not fit its layout: it stays as it was.
            if (!fromValue)
                return;
            // The text gets what the icon and a gap of 5 leave: a frame of 150 with an icon of 24
            // gives 121.
            const int32_t width = frame->GetWidth() - icon->GetWidth() - 5;
            textBox->SetWidth(width);
            widget->SetWidth(width);
            show();
        }
        // Without an icon the frame closes around the label, and the positions below are not
        // touched.
        if (!withIcon) {
            frame->SetWidth(widget->GetWidth());
            return;
        }
        // The 9 covers the 2 before the first part, 3 between the parts and 4 after the last. With
        // an icon of 16 and a label of 60 the frame is 85. On the left the icon spans 2 to 18 and
        // the box 21 to 81; on the right the box spans 2 to 62 and the icon 65 to 81.
        if (textBox->GetAutoSize())
            frame->SetWidth(icon->GetWidth() + widget->GetWidth() + 9);
        textBox->SetWidth(widget->GetWidth());
        if (layout == IconLayout::IconLeft) {
            icon->SetX(2);
            textBox->SetX(icon->GetWidth() + 5);
        } else {
            textBox->SetX(2);
            icon->SetX(textBox->GetWidth() + 5);
        }
        widget->SetY(frame->GetHeight() / 2 - widget->GetHeight() / 2);
        // An icon as high as the frame or higher keeps its y, which centring would make zero or
        // negative.
        if (icon->GetHeight() < frame->GetHeight())
            icon->SetY(frame->GetHeight() / 2 - icon->GetHeight() / 2);
        return;
    default:
        if (textBox->GetAutoSize()) {
            widget->SetWidth(textWidth);
            show();
            textBox->SetWidth(widget->GetWidth());
            frame->SetWidth(widget->GetWidth());
            return;
        }
        show();
        FitLabelToTextBox();
        // The frame only grows here, and only for a value text: a label of 40 in a frame of 24
        // makes it 44, and a shorter text later does not shrink it.
        if (fromValue && frame->GetAutoHeight() && widget->GetHeight() > frame->GetHeight()) {
            textBox->SetHeight(widget->GetHeight() + 4);
            frame->SetHeight(widget->GetHeight() + 4);
        }
        return;
    }
}

void CTextButton::SetHoverImage(ByteSpan bytes, uint16_t imageId)
{
    CSetupItemWidget::SetHoverImage(bytes, imageId);
    // The flag is read again once the base class has taken the picture. RefreshColors goes by the
    // flag, so a stale one would keep the old look.
    hasImage[Slot(VisualState::Hovered)] = stateImages[Slot(VisualState::Hovered)].IsSet();
}

void CTextButton::SetFocusImage(ByteSpan bytes, uint16_t imageId)
{
    CSetupItemWidget::SetFocusImage(bytes, imageId);
    hasImage[Slot(VisualState::Focused)] = stateImages[Slot(VisualState::Focused)].IsSet();
}

void CTextButton::RefreshColors()
{
    // The rest relies on a strict order: disabled or greyed, hovered, hovered with focus, focused
    // or selected, then normal. The first that holds decides the look.
    CSetupItemWidget::RefreshColors();
    CWidget* frame = GetWidget();
    CWidget* widget = LabelWidget();
    if (!frame || !widget || !textBox || !icon)
        return;
    // A colour of 0 means that none was set and is skipped, unless evenZero asks for it to clear
    // what another state left. The comparison with the present colour avoids needless repaints.
    const auto setBackground = [&](uint32_t colour, bool evenZero) {
        if ((colour != 0 || evenZero) && colour != frame->GetBackgroundColor()) {
            frame->SetBackgroundColor(colour);
            frame->Invalidate();
        }
    };
    const auto setText = [&](uint32_t colour) {
        if (colour != 0 && colour != widget->GetForegroundColor()) {
            widget->SetForegroundColor(colour);
            widget->Invalidate();
        }
    };
    const auto setLabelBackground = [&](uint32_t colour, bool evenZero) {
        if ((colour != 0 || evenZero) && colour != widget->GetBackgroundColor()) {
            widget->SetBackgroundColor(colour);
            widget->Invalidate();
        }
    };
    const auto imageOr = [&](VisualState state, uint32_t background) {
        if (hasImage[Slot(state)])
            ShowImage(textBox, stateImages[Slot(state)]);
        else
            setBackground(background, false);
    };

    VisualState iconState = VisualState::Normal;
    bool selectedOnly = false;
    if (itemState == ItemState::Disabled || greyed) {
        iconState = VisualState::Disabled;
        imageOr(VisualState::Disabled, backgroundColours[VisualState::Disabled]);
        setText(textColours[VisualState::Disabled]);
    } else if (hovered && !focused) {
        iconState = VisualState::Hovered;
        imageOr(VisualState::Hovered, backgroundColours[VisualState::Hovered]);
        setText(textColours[VisualState::Hovered]);
        setLabelBackground(plainLabelBackground, true);
    } else if (hovered) {
        iconState = VisualState::HoveredFocused;
        imageOr(VisualState::HoveredFocused, backgroundColours[VisualState::HoveredFocused]);
        setText(textColours[VisualState::HoveredFocused]);
        setLabelBackground(focusedLabelBackground, false);
    } else if (focused || selected) {
        iconState = VisualState::Focused;
        // For a tab that is selected but not focused, the top byte of the colour is replaced by
        // 0x14: 0xFF336699 becomes 0x00336699 + 0x14000000 = 0x14336699. The other bytes stay, and
        // a colour of 0 is left out because it would otherwise turn into a black tint.
        const uint32_t background = backgroundColours[VisualState::Focused];
        if (hasImage[Slot(VisualState::Focused)])
            ShowImage(textBox, stateImages[Slot(VisualState::Focused)]);
        else if (focused)
            setBackground(background, false);
        else if (background != 0)
            // A selected tab that lost the focus keeps a faint trace of the focused look.
            setBackground((background & 0x00FFFFFF) + 0x14000000, false);
        setText(focused ? textColours[VisualState::Focused] : selectedTextColour);
        setLabelBackground(focusedLabelBackground, false);
        selectedOnly = !focused;
    } else {
        const ItemImage& normal = stateImages[Slot(VisualState::Normal)];
        if (normal.IsSet()) {
            ShowImage(textBox, normal);
        } else {
            // A picture left by another state would cover the plain colour, so it is hidden first.
            textBox->SetImageVisible(false);
            setBackground(backgroundColours[VisualState::Normal], true);
        }
        setText(textColours[VisualState::Normal]);
        setLabelBackground(plainLabelBackground, true);
    }
    // A button that is selected without the focus keeps the alpha that the text box has; the other
    // looks return to the noted one.
    if (!selectedOnly && textBox->GetAlpha() != textBoxAlpha)
        textBox->SetAlpha(textBoxAlpha);

    if (iconLayout != IconLayout::TextOnly) {
        const ItemImage& image = iconImages[IconSlot(iconState)];
        // A state with no icon of its own keeps the icon that is already shown.
        if (image.id != 0) {
            icon->SetImageVisible(true);
            icon->SetImage(image.package, image.id);
        }
    }
}
