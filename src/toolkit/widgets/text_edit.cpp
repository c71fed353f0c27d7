#include "toolkit/widgets/text_edit.h"

#include "toolkit/display_scale.h"
#include "toolkit/widgets/theme.h"

EDIT_SERVICES EditServices;
uint32_t TextInputFlags = 0;

namespace {

// The length limits of a text or password field.
struct TEXT_LIMITS {
    LayoutKind kind; // TextLimits
    uint16_t minimum;
    uint16_t maximum;
};

constexpr auto ImmediateMode = LayoutAttr::LAYOUT_ATTR_IMMEDIATE;
// A password callback refuses a character by giving back one of these.
constexpr char16_t Refused = 0x2000;
constexpr char16_t FirstPrintable = 0x20;

} // namespace

CTextEdit::CTextEdit(CWidget* parent) : CSetupItemWidget{parent}
{
    label = new CTextLabel(GetContent());
    if (label) {
        label->Release();
        label->fontSize = ScaleY(Theme::TextSize);
        label->horizontalAlignment = 0;
        label->multiLine = false;
        label->wordBreak = false;
        if (CWidget* widget = label->GetWidget()) {
            widget->SetForegroundColor(textColours[VisualState::Normal]);
            widget->SetX(Theme::Grid);
        }
    }
    backgroundColours[VisualState::Normal] = Theme::Background;
    backgroundColours[VisualState::Focused] = Theme::Background;
    // A greyed field keeps its outline: without it only the shadow would show where the field is.
    borderColours[VisualState::Disabled] = Theme::Line;
    SetBorderColour(borderColours[VisualState::Normal]);
    SetFillColour(Theme::Background);
    fillColours[VisualState::Normal] = Theme::Background;
    fillColours[VisualState::Focused] = Theme::Background;
    fillColours[VisualState::Hovered] = Theme::Background;
    fillColours[VisualState::HoveredFocused] = Theme::Background;
    if (CWidget* frame = GetWidget()) {
        frame->SetFill(true);
        frame->SetBorder(true);
        frame->SetShadow(true);
    }
}

CTextEdit::~CTextEdit()
{
    // Typed secrets do not stay behind in freed memory.
    if (!edit.empty())
        WipeMemory(edit.data(), edit.size() * sizeof(char16_t));
    committed.Wipe();
}

void CTextEdit::ApplyAttributes(const LAYOUT_ATTRIBUTE* list)
{
    CSetupItemWidget::ApplyAttributes(list);
    CWidget* frame = GetWidget();
    CWidget* widget = GetContentWidget();
    if (!frame || !widget)
        return;
    for (const auto& node : AttributeNodes{list}) {
        if (node.code == LayoutAttr::LAYOUT_ATTR_ALIGNMENT)
            label->horizontalAlignment = node.Byte();
        else if (node.code == LayoutAttr::LAYOUT_ATTR_LABEL_X)
            widget->SetX(node.Number());
        else if (node.code == ImmediateMode)
            immediate = node.Flag();
    }
    label->fontId = GetFontGuid();
    if (GetFontSize() != 0)
        label->fontSize = static_cast<int32_t>(GetFontSize());
    if (const LAYOUT_ATTRIBUTE* colour = FindAttribute(list, LayoutAttr::LAYOUT_ATTR_FOREGROUND_COLOR);
        colour && colour->Colour())
        widget->SetForegroundColor(colour->Colour());
    if (backgroundColours[VisualState::Normal] == 0)
        backgroundColours[VisualState::Normal] = frame->GetBackgroundColor();
}

void CTextEdit::SetValueKind(ItemValueKind kind)
{
    CSetupItemWidget::SetValueKind(kind);
    const void* data = GetLayoutData();
    if (!data)
        return;
    range.reset();
    if (IsNumber()) {
        range = ReadNumericRange(data, GetLayoutKind());
        if (range) {
            minimumWidth = range->MinimumWidth();
            maximumWidth = range->MaximumWidth();
        }
    } else if ((IsText() || IsPassword()) && GetLayoutKind() == LayoutKind::TextLimits) {
        const auto* limits = static_cast<const TEXT_LIMITS*>(data);
        minimumWidth = limits->minimum;
        maximumWidth = limits->maximum;
    } else {
        minimumWidth = maximumWidth = 0;
    }
}

void CTextEdit::Terminate()
{
    if (edit.empty())
        return;
    edit[length] = 0;
    if (!mask.empty())
        mask[length] = 0;
}

void CTextEdit::ShowEdit()
{
    Terminate();
    if (!label || edit.empty())
        return;
    // A password never shows its characters, not even the committed ones.
    label->SetText(IsPassword() ? mask.data() : edit.data());
}

void CTextEdit::ResetToCommitted()
{
    if (edit.empty())
        return;
    const WideView text = committed.View().substr(0, maximumWidth);
    std::fill(edit.begin(), edit.end(), char16_t{});
    std::copy(text.begin(), text.end(), edit.begin());
    length = static_cast<uint16_t>(text.size());
    if (!mask.empty()) {
        std::fill(mask.begin(), mask.end(), char16_t{});
        std::fill_n(mask.begin(), length, MaskCharacter);
    }
    ShowEdit();
}

void CTextEdit::SetValue(void* data, size_t byteLength)
{
    CSetupItemWidget::SetValue(data, byteLength);
    // The buffers go; the label shows nothing until the new value is shown.
    if (label)
        label->SetText(nullptr);
    // What was typed into the old buffer is no one's business once the value changes.
    if (!edit.empty())
        WipeMemory(edit.data(), edit.size() * sizeof(char16_t));
    edit = {};
    mask = {};
    length = 0;
    CWidget* frame = GetWidget();
    CWidget* widget = GetContentWidget();
    if (data) {
        WideString text = ItemValueToText({GetValueData(), GetValueLength()}, GetValueKind(), Format());
        if (text) {
            committed.Wipe();
            committed = std::move(text);
        }
        if (maximumWidth != 0 && edit.Resize(maximumWidth + 1u) && (!IsPassword() || mask.Resize(maximumWidth + 1u)))
            ResetToCommitted();
        else
            edit = {};
    }
    if (!frame || !widget)
        return;
    if (widget->GetAutoHeight())
        frame->SetHeight(widget->GetHeight() + 2 * GetContentInsetY());
    if (widget->GetAutoWidth())
        frame->SetWidth(widget->GetWidth() + 2 * GetContentInsetX());
}

std::optional<uint64_t> CTextEdit::EditValue() const
{
    const auto value = ItemTextToValue(GetEditText(), GetValueKind(), Format());
    if (value.size() != sizeof(uint64_t))
        return std::nullopt;
    uint64_t number = 0;
    std::memcpy(&number, value.data(), sizeof(number));
    return number;
}

bool CTextEdit::Step(bool up)
{
    if (!committed || !range)
        return false;
    CallItem(ITEM_EVENT_BEFORE_EDIT);
    const auto current = ItemTextToValue(committed.View(), GetValueKind(), Format());
    if (current.size() != sizeof(uint64_t))
        return false;
    uint64_t value = 0;
    std::memcpy(&value, current.data(), sizeof(value));
    const auto stepped = range->Step(value, up);
    if (!stepped)
        return false;
    WideString text =
        ItemValueToText(BytesOf(*stepped),
                        range->isSigned ? ItemValueKind::ITEM_VALUE_INT64 : ItemValueKind::ITEM_VALUE_UINT64, Format());
    if (!text || text.Length() > maximumWidth)
        return false;
    committed = std::move(text);
    ResetToCommitted();
    if (immediate)
        Confirm();
    return false;
}

bool CTextEdit::ReportsTypedText() const
{
    const uint64_t item = GetUserData();
    return IsItemUserData(item) && EditServices.itemClass && EditServices.itemClass(item) == InternetPasswordClass;
}

bool CTextEdit::TypeCharacter(CONTROL_ACTION action, char16_t character, bool asStep)
{
    if (character == 0)
        return false;
    if (!asStep) {
        CallItem(ITEM_EVENT_BEFORE_EDIT);
        if (immediate && !modified)
            length = 0;
        modified = true;
    }
    if (IsPassword()) {
        if (!HasItemCallback())
            return false;
        CallItem(static_cast<uint32_t>(action), &character);
        if (character == 0 || character == Refused || character < FirstPrintable || mask.empty())
            return false;
        mask[length] = MaskCharacter;
    }
    if (edit.empty() || length >= maximumWidth)
        return false;
    bool store = IsText() || IsPassword();
    if (IsNumber()) {
        const bool hex = Format() == NumericFormat::Hexadecimal;
        if (hex && character >= u'a' && character <= u'f')
            character = static_cast<char16_t>(character - u'a' + u'A');
        store = IsDigit(character) || (hex && character >= u'A' && character <= u'F');
    }
    // A setup password's characters live only in the buffers of the item that takes them; the box keeps masks.
    if (store)
        edit[length++] = IsPassword() && !ReportsTypedText() ? MaskCharacter : character;
    return true;
}

bool CTextEdit::OnKeyAction(CONTROL_ACTION action)
{
    using enum CONTROL_ACTION;
    ItemKeepAlive keep{this};
    const char16_t character = GetLastKeyChar();
    const uint16_t scan = GetLastKeyScan();
    bool handled = false;
    switch (action) {
    case Left:
    case Right:
    case Up:
    case Down:
    case NextField:
        return CSetupItemWidget::OnKeyAction(action);
    case Select:
        return Confirm();
    case Increase:
    case Decrease:
        if (IsPassword()) {
            handled = scan == 0 && length < maximumWidth && TypeCharacter(action, character, true);
            break;
        }
        if (IsNumber())
            return Step(action == Increase);
        if (IsText() && immediate) {
            const uint32_t bit = action == Increase ? 1 : 2;
            TextInputFlags |= bit;
            Confirm();
            TextInputFlags &= ~bit;
            return true;
        }
        handled = !edit.empty() && length < maximumWidth && TypeCharacter(Letter, character, false);
        break;
    case Backspace:
        if (length == 0)
            return false;
        if (!modified)
            CallItem(ITEM_EVENT_BEFORE_EDIT);
        --length;
        modified = true;
        if (IsPassword()) {
            char16_t erased = character;
            CallItem(static_cast<uint32_t>(Backspace), &erased);
        }
        handled = true;
        break;
    case Space:
        if (!IsText() || edit.empty() || length >= maximumWidth)
            return false;
        edit[length++] = u' ';
        modified = true;
        handled = true;
        break;
    default: {
        const bool full = length >= maximumWidth && !(immediate && !modified);
        // Shift+Tab and other control characters are keys, not text.
        if (scan != 0 || full || edit.empty() || character < FirstPrintable)
            return CSetupItemWidget::OnKeyAction(action);
        handled = TypeCharacter(action, character, false);
        break;
    }
    }
    ShowEdit();
    return handled;
}

void CTextEdit::EndEdit()
{
    if (EditServices.stopInputWindow)
        EditServices.stopInputWindow();
}

bool CTextEdit::Confirm()
{
    if (edit.empty() || confirming)
        return false;
    ItemKeepAlive keep{this};
    // Cleared first: an error box or a focus move below calls OnFocusOut, which must not confirm again.
    modified = false;
    confirming = true;
    bool handled = true;
    if (IsPassword()) {
        handled = false;
        if (CWidget* frame = GetWidget()) {
            for (CWidget* ancestor = frame->GetParent(); ancestor && !handled; ancestor = ancestor->GetParent())
                handled = ancestor->OnKey(CONTROL_ACTION::Down);
        }
        if (ReportsTypedText()) {
            Terminate();
            CallItem(ITEM_EVENT_ACTIVATED, edit.data());
        } else {
            // A setup password is changed in a dialog of its own, which the item opens; no text goes with it.
            CallItem(ITEM_EVENT_ACTIVATED);
        }
    } else if (IsText()) {
        if (length < minimumWidth || length > maximumWidth) {
            ResetToCommitted();
        } else {
            Terminate();
            CallItem(ITEM_EVENT_ACTIVATED, edit.data());
        }
    } else if (IsNumber()) {
        ConfirmNumber();
    }
    confirming = false;
    EndEdit();
    return handled;
}

bool CTextEdit::ConfirmNumber()
{
    Terminate();
    const auto typed = EditValue();
    // Numbers are checked by their range alone: -100..5 takes "-100", and an empty field is 0.
    if (!typed || !range || !range->Contains(*typed)) {
        ShowInputError();
        return true;
    }
    const uint64_t snapped = range->SnapToStep(*typed);
    WideString text =
        ItemValueToText(BytesOf(snapped),
                        range->isSigned ? ItemValueKind::ITEM_VALUE_INT64 : ItemValueKind::ITEM_VALUE_UINT64, Format());
    if (text && text.Length() <= maximumWidth) {
        committed = std::move(text);
        ResetToCommitted();
    }
    auto value = EditValue();
    if (value && HasItemCallback() && GetWidget() && GetWidget()->GetEnabled()) {
        committed = WideString::Copy(GetEditText());
        CallItem(ITEM_EVENT_ACTIVATED, &*value);
    }
    return true;
}

void CTextEdit::ShowInputError()
{
    if (EditServices.showInputError)
        EditServices.showInputError(GetUserData());
    ResetToCommitted();
}

void CTextEdit::OnClick(const PointerEvent&)
{
    if (itemState != ItemState::Normal)
        return;
    OnScreenInput mode = OnScreenInput::None;
    if (IsText() || IsPassword())
        mode = OnScreenInput::Text;
    else if (IsNumber())
        mode = Format() == NumericFormat::Hexadecimal ? OnScreenInput::Text : OnScreenInput::Digits;
    if (mode != OnScreenInput::None && EditServices.startInputWindow)
        EditServices.startInputWindow(mode);
    RefreshColors();
}

void CTextEdit::OnFocusIn()
{
    CSetupItemWidget::OnFocusIn();
    RefreshColors();
}

void CTextEdit::OnFocusOut()
{
    ItemKeepAlive keep{this};
    CSetupItemWidget::OnFocusOut();
    if (length == 0 && committed)
        ResetToCommitted();
    if (immediate && modified)
        Confirm();
    RefreshColors();
    EndEdit();
}

void CTextEdit::OnReleaseOutside(const PointerEvent&)
{
    if (itemState != ItemState::Normal)
        return;
    ItemKeepAlive keep{this};
    if (!EditServices.inputWindowPressed || !EditServices.inputWindowPressed())
        EndEdit();
    if (immediate && modified)
        Confirm();
    RefreshColors();
}

void CTextEdit::OnWidthChanged()
{
    CFramedPanel::OnWidthChanged();
    CWidget* widget = GetContentWidget();
    if (widget && !widget->GetAutoWidth() && GetContent())
        widget->SetWidth(GetContent()->GetWidth());
}

void CTextEdit::OnHeightChanged()
{
    CFramedPanel::OnHeightChanged();
    CWidget* widget = GetContentWidget();
    if (widget && !widget->GetAutoHeight() && GetContent())
        widget->SetHeight(GetContent()->GetHeight());
}

void CTextEdit::RefreshColors()
{
    CWidget* frame = GetWidget();
    CWidget* widget = GetContentWidget();
    if (!frame || !widget)
        return;
    VisualState state = VisualState::Normal;
    VisualState frameState = VisualState::Normal;
    if (itemState == ItemState::Disabled) {
        state = frameState = VisualState::Disabled;
    } else if (hovered) {
        state = VisualState::Hovered;
        frameState = focused ? VisualState::HoveredFocused : VisualState::Hovered;
    } else if (focused) {
        state = frameState = VisualState::Focused;
    }
    const uint32_t background = backgroundColours[state];
    if ((background != 0 || state == VisualState::Normal) && background != frame->GetBackgroundColor())
        frame->SetBackgroundColor(background);
    if (textColours[state] != 0 && textColours[state] != widget->GetForegroundColor()) {
        widget->SetForegroundColor(textColours[state]);
        widget->Invalidate();
    }
    if (borderColours[frameState] != GetBorderColour() || fillColours[frameState] != GetFillColour()) {
        SetBorderColour(borderColours[frameState]);
        SetFillColour(fillColours[frameState]);
        frame->Invalidate();
    }
}
