#include "toolkit/widgets/option_selector.h"

#include "toolkit/application.h"
#include "toolkit/display_scale.h"
#include "toolkit/widgets/option_tags.h"
#include "toolkit/widgets/page_container.h"
#include "toolkit/widgets/theme.h"

#include <algorithm>

namespace {

constexpr double ListGap = 2.0;
constexpr int32_t ButtonSize = 3 * Theme::Grid;

CWidget* OwnedAncestor(CWidget* widget)
{
    for (CWidget* ancestor = widget ? widget->GetParent() : nullptr; ancestor; ancestor = ancestor->GetParent()) {
        if (ancestor->GetOwner())
            return ancestor;
    }
    return nullptr;
}

} // namespace

COptionSelector::COptionSelector(CWidget* parent) : CSetupItemWidget{parent}
{
    CWidget* frame = GetWidget();
    CWidget* content = GetContent();
    if (!frame || !content)
        return;
    content->SetClipChildren(false);
    label = new CTextLabel(content);
    if (label) {
        label->Release();
        label->fontSize = ScaleY(Theme::TextSize);
        label->verticalAlignment = 1;
        label->multiLine = false;
        label->wordBreak = false;
        label->ellipsis = true;
        if (CWidget* widget = label->GetWidget()) {
            widget->SetAutoHeight(true);
            widget->SetWidth(300);
            widget->SetForegroundColor(textColours[VisualState::Normal]);
            widget->SetX(Theme::Grid);
        }
    }
    button = new CTextButton(content);
    if (button) {
        button->Release();
        button->GetWidget()->SetWidth(ButtonSize);
        button->GetWidget()->SetHeight(ButtonSize);
        button->SetUserData(reinterpret_cast<uintptr_t>(this));
        button->SetItemCallback(OnButtonEvent);
    }
    list = new COptionList(frame);
    if (list) {
        list->Release();
        list->SetUserData(reinterpret_cast<uintptr_t>(this));
        list->SetItemCallback(OnListEvent);
        if (CWidget* listFrame = list->GetWidget()) {
            listFrame->SendToBack();
            listFrame->SetVisible(false);
            listFrame->SetEnabled(false);
            listFrame->SetAcceptsPointer(false);
            listFrame->SetHeight(0);
        }
    }
    frame->SetFill(true);
    frame->SetBorder(true);
    frame->SetShadow(true);
}

COptionSelector::~COptionSelector()
{
    // An open list holds the page still; a selector that goes away must let it move again.
    if (listOpen)
        TransitionIdle = 1;
}

void COptionSelector::SetValueKind(ItemValueKind kind)
{
    CSetupItemWidget::SetValueKind(kind);
    if (list)
        list->SetValueKind(kind);
}

void COptionSelector::SetLayoutKind(LayoutKind kind)
{
    CSetupItemWidget::SetLayoutKind(kind);
    if (list)
        list->SetLayoutKind(kind);
}

void COptionSelector::SetLayoutData(void* data)
{
    // The list owns the options; the selector reads them from there.
    if (list)
        list->SetLayoutData(data);
    else
        FreeLayoutData(data, GetLayoutKind());
}

void COptionSelector::ApplyAttributes(const LAYOUT_ATTRIBUTE* attributes)
{
    CSetupItemWidget::ApplyAttributes(attributes);
    CWidget* frame = GetWidget();
    CWidget* widget = LabelWidget();
    if (!frame || !widget || !button || !list)
        return;
    for (const auto& node : AttributeNodes{attributes}) {
        switch (node.code) {
        case LayoutAttr::LAYOUT_ATTR_ALIGNMENT:
            label->verticalAlignment = node.Byte();
            widget->Invalidate();
            break;
        case LayoutAttr::LAYOUT_ATTR_IMAGE:
            if (const auto guid = node.Guid())
                button->SetNormalImage(BytesOf(*guid), 0);
            break;
        case LayoutAttr::LAYOUT_ATTR_TEXT_DISABLED:
            list->textColours[VisualState::Disabled] = node.Colour();
            break;
        case LayoutAttr::LAYOUT_ATTR_IMAGE_FOCUSED:
            if (const auto guid = node.Guid())
                button->SetFocusImage(BytesOf(*guid), 0);
            break;
        case LayoutAttr::LAYOUT_ATTR_IMAGE_HOVERED:
            if (const auto guid = node.Guid())
                button->SetHoverImage(BytesOf(*guid), 0);
            break;
        case LayoutAttr::LAYOUT_ATTR_LABEL_X:
            widget->SetX(node.Number());
            break;
        case LayoutAttr::LAYOUT_ATTR_LABEL_RIGHT_MARGIN:
            label->rightInset = node.Number();
            break;
        case LayoutAttr::LAYOUT_ATTR_ENABLED:
            if (node.Flag()) {
                button->GetWidget()->SetEnabled(true);
                list->GetWidget()->SetEnabled(true);
            }
            break;
        case LayoutAttr::LAYOUT_ATTR_OPEN_UPWARD:
            openUpward = node.Flag();
            break;
        case LayoutAttr::LAYOUT_ATTR_BUTTON_HEIGHT:
            button->GetWidget()->SetHeight(node.Number());
            break;
        case LayoutAttr::LAYOUT_ATTR_BUTTON_WIDTH:
            button->GetWidget()->SetWidth(node.Number());
            break;
        default:
            break;
        }
    }
    // The list takes the item's fonts and the row colours as if they were its own.
    list->ApplyListColours(attributes);
    list->SetRowFont(GetFontGuid(), GetFontSize());
    label->fontId = GetFontGuid();
    if (GetFontSize() != 0)
        label->fontSize = static_cast<int32_t>(GetFontSize());
    if (backgroundColours[VisualState::Normal] != 0)
        widget->SetBackgroundColor(backgroundColours[VisualState::Normal]);
    LayOut();
    savedText[0] = textColours[VisualState::Normal];
    savedText[1] = textColours[VisualState::Focused];
    savedText[2] = textColours[VisualState::Disabled];
    savedText[3] = textColours[VisualState::Hovered];
}

void COptionSelector::LayOut()
{
    CWidget* frame = GetWidget();
    CWidget* widget = LabelWidget();
    CWidget* buttonFrame = button ? button->GetWidget() : nullptr;
    CWidget* listFrame = list ? list->GetWidget() : nullptr;
    if (!frame || !widget || !buttonFrame || !listFrame)
        return;
    const int32_t width = frame->GetWidth();
    const int32_t height = frame->GetHeight();
    const int32_t offsetX = frame->GetAlignOffsetX();
    const int32_t offsetY = frame->GetAlignOffsetY();
    widget->SetWidth(width - 6 * offsetX - buttonFrame->GetWidth());
    buttonFrame->SetX(width - 3 * offsetX - buttonFrame->GetWidth());
    buttonFrame->SetY((height - buttonFrame->GetHeight()) / 2 - offsetY);
    listFrame->SetX(0);
    listFrame->SetY(static_cast<int32_t>(height + ListGap * DisplayScaleY));
    listFrame->SetWidth(width);
    const OPTION_ARRAY* options = Options();
    const uint32_t shown = options ? std::min<uint32_t>(list->GetOptionCount(), COptionList::MostVisibleRows) : 0;
    listFrame->SetHeight(widget->GetHeight() * static_cast<int32_t>(shown));
}

void COptionSelector::SetValue(void* data, size_t length)
{
    if (!list) {
        FreePoolBuffer(data);
        return;
    }
    list->SetValue(data, length);
    CWidget* frame = GetWidget();
    const OPTION_ARRAY* options = Options();
    uint16_t index = 0;
    if (list->GetValueData() && list->GetValueLength() >= 2 && GetValueKind() == ItemValueKind::ITEM_VALUE_OPTION)
        std::memcpy(&index, list->GetValueData(), sizeof(index));
    if (!frame || !options || index >= options->count || !options->OptionText(index))
        return;
    const WideView option = options->override ? ViewOf(options->override) : ViewOf(options->OptionText(index));
    WideString shown = WideString::Copy(option);
    if (!shown)
        return;

    const auto status = GetValueKind() == ItemValueKind::ITEM_VALUE_OPTION && options->count == 3
                            ? ReadStatusTag(ViewOf(options->OptionText(2)))
                            : std::nullopt;
    if (status && status->statusMode) {
        statusMode = true;
        shown = WideString::Copy(status->text);
        textColours[VisualState::Normal] = status->colour;
        textColours[VisualState::Hovered] = status->colour;
        textColours[VisualState::Focused] = status->colour;
        frame->SetShadow(false);
        frame->SetBorder(false);
        frame->Invalidate();
        if (button)
            button->GetWidget()->SetVisible(false);
    } else if (GetValueKind() == ItemValueKind::ITEM_VALUE_OPTION && options->count == 3) {
        statusMode = false;
        textColours[VisualState::Normal] = savedText[0];
        textColours[VisualState::Focused] = savedText[1];
        textColours[VisualState::Disabled] = savedText[2];
        textColours[VisualState::Hovered] = savedText[3];
        frame->SetShadow(true);
        frame->SetBorder(true);
        frame->Invalidate();
        if (button)
            button->GetWidget()->SetVisible(true);
    } else if (const auto tag = ReadColourTag(shown.View())) {
        shown = WideString::Copy(tag->text);
        for (const auto state :
             {VisualState::Normal, VisualState::Focused, VisualState::Hovered, VisualState::HoveredFocused})
            textColours[state] = tag->textColour;
        for (const auto state : {VisualState::Normal, VisualState::Focused, VisualState::HoveredFocused})
            fillColours[state] = tag->background;
    }
    // Without memory for the text the label keeps what it shows; an empty text (a status of length 0, an empty
    // option) empties it rather than leave the previous choice on show.
    if (!shown)
        return;
    text = std::move(shown);
    if (label)
        label->SetText(text.CStr());
    RefreshColors();
}

void COptionSelector::Paint(gfx::Canvas& canvas)
{
    CSetupItemWidget::Paint(canvas);
    // Without a picture for its button the selector draws the usual chevron where the button lies.
    const CWidget* buttonFrame = button ? button->GetWidget() : nullptr;
    const CWidget* widget = LabelWidget();
    if (!buttonFrame || !widget || !buttonFrame->GetVisible() || button->stateImages[0].IsSet())
        return;
    // The button's middle, on a whole pixel.
    const int32_t middleX = buttonFrame->GetX() + buttonFrame->GetWidth() / 2;
    const int32_t middleY = buttonFrame->GetY() + buttonFrame->GetHeight() / 2;
    const auto x = static_cast<float>(middleX);
    const auto y = static_cast<float>(middleY);
    // Its size follows the text's, which the screen's height scales.
    const auto arm = static_cast<float>(Theme::Grid * 3 / 4 * DisplayScaleY);
    gfx::Paint paint;
    paint.antiAlias = true;
    paint.style = gfx::PaintStyle::Stroke;
    paint.strokeWidth = std::max(1.5f, static_cast<float>(2 * DisplayScaleY));
    paint.color = listOpen || focused ? Theme::Accent : widget->GetForegroundColor();
    const float flip = listOpen ? -1.0f : 1.0f;
    const gfx::Point points[] = {{x - arm, y - flip * arm / 2}, {x, y + flip * arm / 2}, {x + arm, y - flip * arm / 2}};
    canvas.DrawPolyline(points, paint);
}

void COptionSelector::OpenList()
{
    CWidget* frame = GetWidget();
    CWidget* listFrame = list ? list->GetWidget() : nullptr;
    if (!frame || !listFrame)
        return;
    listFrame->SetX(0);
    listFrame->SetY(static_cast<int32_t>(frame->GetHeight() + ListGap * DisplayScaleY));
    listFrame->SetVisible(true);
    listFrame->BringToFront();
    if (list->textColours[VisualState::Focused] != 0 && list->GetOptionCount() != 0)
        list->FocusSelectedRow();
    listFrame->SetEnabled(true);
    listFrame->SetAcceptsPointer(true);
    if (CWidget* owned = OwnedAncestor(frame))
        owned->BringToFront();
    frame->BringToFront();
    CWidget* container = OwnedAncestor(OwnedAncestor(frame));
    if (openUpward && container &&
        frame->GetHeight() + frame->GetScreenY() + ListGap * DisplayScaleY + listFrame->GetHeight() >
            container->GetHeight() + container->GetScreenY())
        listFrame->SetY(static_cast<int32_t>(frame->GetY() - listFrame->GetHeight() - ListGap * DisplayScaleY * 3.0));
    listOpen = true;
    TransitionIdle = 0;
}

void COptionSelector::CloseList()
{
    CWidget* frame = GetWidget();
    CWidget* listFrame = list ? list->GetWidget() : nullptr;
    if (!frame || !listFrame)
        return;
    ItemKeepAlive keep{this};
    listOpen = false;
    listFrame->SetVisible(false);
    listFrame->SendToBack();
    listFrame->SetEnabled(false);
    listFrame->SetAcceptsPointer(false);
    ReorderParent();
    if (CWidget* owned = OwnedAncestor(frame)) {
        owned->DeliverEvent(WIDGET_EVENT_RELAYOUT);
        owned->DeliverEvent(WIDGET_EVENT_REFRESH);
    }
    TransitionIdle = 1;
}

void COptionSelector::OnClick(const PointerEvent&)
{
    if (itemState != ItemState::Normal)
        return;
    RefreshColors();
    if (listOpen)
        CloseList();
    else
        OpenList();
}

void COptionSelector::OnButtonEvent(uint64_t userData, uint32_t* event, void*)
{
    auto* selector = reinterpret_cast<COptionSelector*>(static_cast<uintptr_t>(userData));
    if (!event || *event != ITEM_EVENT_ACTIVATED)
        return;
    ItemKeepAlive keep{selector};
    if (selector->listOpen) {
        selector->CloseList();
        return;
    }
    CApplication::GetInstance()->SetFocus(selector->GetWidget());
    selector->OpenList();
}

void COptionSelector::OnListEvent(uint64_t userData, uint32_t* event, void* data)
{
    auto* selector = reinterpret_cast<COptionSelector*>(static_cast<uintptr_t>(userData));
    if (!event)
        return;
    ItemKeepAlive keep{selector};
    if (*event == ITEM_EVENT_ACTIVATED) {
        selector->CloseList();
        selector->CallItem(*event, data);
    } else if (*event == ITEM_EVENT_DISMISSED && selector->listOpen) {
        selector->CloseList();
    }
}

bool COptionSelector::OnKeyAction(CONTROL_ACTION action)
{
    using enum CONTROL_ACTION;
    if (!list)
        return CSetupItemWidget::OnKeyAction(action);
    ItemKeepAlive keep{this};
    if (!listOpen) {
        if (action == Select) {
            OpenList();
            return true;
        }
        if (action == Increase || action == Decrease)
            return list->OnKeyAction(action);
        return CSetupItemWidget::OnKeyAction(action);
    }
    if (action == Left || action == Right) {
        CloseList();
        return true;
    }
    return list->OnKeyAction(action);
}

void COptionSelector::OnFocusIn()
{
    CSetupItemWidget::OnFocusIn();
    RefreshColors();
}

void COptionSelector::OnFocusOut()
{
    ItemKeepAlive keep{this};
    CSetupItemWidget::OnFocusOut();
    if (listOpen)
        CloseList();
    RefreshColors();
}

void COptionSelector::OnReleaseOutside(const PointerEvent& event)
{
    if (itemState != ItemState::Normal || !event.target || !button || event.target == button->GetWidget())
        return;
    if (listOpen && event.target->GetParent() != list->GetRowsWidget() &&
        !(list->GetRowsWidget() && list->GetRowsWidget()->Contains(event.target)))
        CloseList();
}

void COptionSelector::OnWidthChanged()
{
    CFramedPanel::OnWidthChanged();
    CWidget* widget = LabelWidget();
    if (widget && !widget->GetAutoWidth() && GetContent())
        widget->SetWidth(GetContent()->GetWidth());
    LayOut();
}

void COptionSelector::OnHeightChanged()
{
    CFramedPanel::OnHeightChanged();
    CWidget* widget = LabelWidget();
    if (widget && !widget->GetAutoHeight() && GetContent())
        widget->SetHeight(GetContent()->GetHeight());
    LayOut();
}

void COptionSelector::SetItemState(ItemState state)
{
    CSetupItemWidget::SetItemState(state);
    CWidget* frame = GetWidget();
    CWidget* widget = LabelWidget();
    if (!frame || !widget || !button || !list)
        return;
    CWidget* listFrame = list->GetWidget();
    if (state == ItemState::Hidden) {
        frame->SetVisible(false);
        widget->SetVisible(false);
        button->GetWidget()->SetVisible(false);
        listFrame->SetVisible(false);
        listFrame->SendToBack();
        listFrame->SetEnabled(false);
        return;
    }
    frame->SetVisible(true);
    widget->SetVisible(true);
    button->GetWidget()->SetVisible(true);
    listFrame->BringToFront();
    listFrame->SetEnabled(true);
    RefreshColors();
    const bool framed = !statusMode;
    frame->SetShadow(framed);
    frame->SetBorder(framed);
    frame->Invalidate();
    button->SetItemState(statusMode ? ItemState::Hidden : state);
}

void COptionSelector::RefreshColors()
{
    CWidget* widget = LabelWidget();
    CWidget* frame = GetWidget();
    if (!widget || !frame)
        return;
    uint32_t textColour = 0;
    VisualState pair = VisualState::Normal;
    if (itemState == ItemState::Disabled && textColours[VisualState::Disabled] != 0) {
        textColour = textColours[VisualState::Disabled];
        pair = VisualState::Disabled;
    } else if (hovered && textColours[VisualState::Hovered] != 0) {
        const bool both = focused && textColours[VisualState::HoveredFocused] != 0;
        textColour = both ? textColours[VisualState::HoveredFocused] : textColours[VisualState::Hovered];
        pair = focused ? VisualState::HoveredFocused : VisualState::Hovered;
    } else if (focused && textColours[VisualState::Focused] != 0) {
        textColour = textColours[VisualState::Focused];
        pair = VisualState::Focused;
    } else {
        textColour = textColours[VisualState::Normal];
    }
    if (textColour != 0 && textColour != widget->GetForegroundColor()) {
        widget->SetForegroundColor(textColour);
        widget->Invalidate();
    }
    if (borderColours[pair] != 0 && borderColours[pair] != GetBorderColour()) {
        SetBorderColour(borderColours[pair]);
        frame->Invalidate();
    }
    if (fillColours[pair] != 0 && fillColours[pair] != GetFillColour()) {
        SetFillColour(fillColours[pair]);
        frame->Invalidate();
    }
}
