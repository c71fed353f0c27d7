/*
 * Runs the popup in which a date or time is edited, leaving the meaning of the three fields to the
 * derived class. Opening copies the value into the fields; spinners and keys step them through
 * StepField and redraw them with ShowField; Set writes them back and reports the value. Every way
 * of closing ends in ClosePopup. The popupOpen flag ties these together: it is changed before any
 * resizing, because the size and colour handlers do nothing while it is set.
 */
#include "toolkit/widgets/date_time_editor.h"

#include "common/format.h"
#include "toolkit/application.h"
#include "toolkit/widgets/item_text.h"
#include "toolkit/widgets/theme.h"

namespace {

constexpr int32_t FieldWidth = 7 * Theme::Grid;
constexpr int32_t ButtonWidth = 10 * Theme::Grid;

CTextLabel* MakeLabel(CWidget* parent)
{
    auto* label = new CTextLabel(parent);
    if (!label)
        return nullptr;
    label->Release();
    label->fontSize = ScaleY(Theme::TextSize);
    label->horizontalAlignment = 1;
    label->multiLine = false;
    label->wordBreak = false;
    return label;
}

// The tag comes back to the callback as its user data, a bare address, so it must live as long as
// the button. Buttons start hidden because the popup starts closed.
CTextButton* MakeButton(CWidget* parent, void* tag, ItemCallback callback, int32_t width, int32_t height)
{
    auto* button = new CTextButton(parent);
    if (!button)
        return nullptr;
    // Without its widget no parent holds it, and the release lets it go.
    const bool made = button->GetWidget() != nullptr;
    // The widget is checked before this release, since the button may be gone after it.
    button->Release();
    if (!made)
        return nullptr;
    button->SetUserData(reinterpret_cast<uintptr_t>(tag));
    button->SetItemCallback(callback);
    button->GetWidget()->SetWidth(width);
    button->GetWidget()->SetHeight(height);
    button->GetWidget()->SetFill(true);
    button->GetWidget()->SetBorder(true);
    button->SetItemState(ItemState::Hidden);
    return button;
}

} // namespace

CDateTimeEditor::CDateTimeEditor(CWidget* parent) : CSetupItemWidget{parent}
{
    CWidget* content = GetContent();
    if (!content)
        return;
    title = MakeLabel(content);
    if (title) {
        title->horizontalAlignment = 0;
        if (CWidget* widget = title->GetWidget()) {
            widget->SetAutoHeight(true);
            widget->SetWidth(300);
            widget->SetX(Theme::Grid);
            widget->SetForegroundColor(Theme::Text);
        }
    }
    popup = new CWidget(content);
    if (!popup)
        return;
    layout = new CPackLayout;
    if (layout) {
        popup->SetLayoutManager(layout);
        layout->Release();
    }
    popup->SetVisible(false);
    // The pack layout places them in this order: the up row, the values, the down row, then the buttons.
    for (size_t i = 0; i < FieldCount; ++i) {
        // The tags are members because the buttons keep their addresses. Places 0 to 2 are the up
        // row and 3 to 5 the down row, which OnSpinner relies on.
        spinnerTags[i] = {this, i};
        spinners[i] = MakeButton(popup, &spinnerTags[i], OnSpinner, FieldWidth, 3 * Theme::Grid);
    }
    for (size_t i = 0; i < FieldCount; ++i) {
        fieldLabels[i] = MakeLabel(popup);
        if (CWidget* widget = fieldLabels[i] ? fieldLabels[i]->GetWidget() : nullptr) {
            widget->SetWidth(FieldWidth);
            widget->SetHeight(4 * Theme::Grid);
            widget->SetForegroundColor(Theme::Dim);
            widget->SetVisible(false);
            popup->NotifyChildAdded(widget);
        }
        // OpenPopup and ClosePopup put this same run into the focus order and take it out again.
        focusRun[i] = fieldLabels[i] ? fieldLabels[i]->GetWidget() : nullptr;
    }
    for (size_t i = 0; i < FieldCount; ++i) {
        spinnerTags[FieldCount + i] = {this, FieldCount + i};
        spinners[FieldCount + i] =
            MakeButton(popup, &spinnerTags[FieldCount + i], OnSpinner, FieldWidth, 3 * Theme::Grid);
    }
    // These two get the editor itself as user data, not a tag, so their callbacks cast differently
    // from OnSpinner.
    setButton = MakeButton(popup, this, OnSet, ButtonWidth, 4 * Theme::Grid);
    cancelButton = MakeButton(popup, this, OnCancel, ButtonWidth, 4 * Theme::Grid);
    for (CTextButton* button : {setButton, cancelButton}) {
        if (button)
            button->GetWidget()->SetAcceptsPointer(true);
    }
    setText = ItemText(Str::ItemSet, u"Set");
    cancelText = ItemText(Str::ItemCancel, u"Cancel");
}

CDateTimeEditor::~CDateTimeEditor()
{
    // The layout data is not the editor's; the base must not free it.
    CSetupItemWidget::SetLayoutData(nullptr);
}

// Drops the pointer, so the base never gets to hold it through this override.
void CDateTimeEditor::SetLayoutData(void*) {}

CWidget* CDateTimeEditor::FieldWidget(size_t index) const
{
    return fieldLabels[index] ? fieldLabels[index]->GetWidget() : nullptr;
}

size_t CDateTimeEditor::SelectedField() const
{
    const CWidget* focused = QueryFocus(7);
    for (size_t i = 0; i < FieldCount; ++i) {
        if (focused && focused == FieldWidget(i))
            return i;
    }
    // FieldCount means that no field has the focus, for example while a button has it. Callers
    // compare with it before using the result as an index.
    return FieldCount;
}

void CDateTimeEditor::SetValue(void* data, size_t length)
{
    // The base takes the value first, because the text below is made from what the base then
    // holds, not from the arguments.
    CSetupItemWidget::SetValue(data, length);
    CWidget* frame = GetWidget();
    CWidget* widget = GetContentWidget();
    if (!frame || !widget)
        return;
    if (data) {
        WideString shown = ItemValueToText({GetValueData(), GetValueLength()}, GetValueKind());
        // A value that gives no text leaves the previous title in place.
        if (shown) {
            titleText = std::move(shown);
            title->SetText(titleText.CStr());
        }
    }
    // An empty title folds the frame to nothing. Otherwise the insets are added on both sides: a
    // text 20 high with an inset of 4 gives 28.
    if (widget->GetAutoHeight())
        frame->SetHeight(titleText.IsEmpty() ? 0 : widget->GetHeight() + 2 * GetContentInsetY());
    if (widget->GetAutoWidth())
        frame->SetWidth(titleText.IsEmpty() ? 0 : widget->GetWidth() + 2 * GetContentInsetX());
}

void CDateTimeEditor::SetItemState(ItemState state)
{
    CSetupItemWidget::SetItemState(state);
    if (GetWidget() && state != ItemState::Hidden)
        RefreshColors();
}

void CDateTimeEditor::ApplyAttributes(const LAYOUT_ATTRIBUTE* list)
{
    // Goes first, because the font and layout parameters used after the loop are read back from
    // the base.
    CSetupItemWidget::ApplyAttributes(list);
    CWidget* frame = GetWidget();
    if (!frame || !title || !popup)
        return;
    for (const auto& node : AttributeNodes{list}) {
        switch (node.code) {
        case LayoutAttr::LAYOUT_ATTR_ALIGNMENT:
            title->horizontalAlignment = node.Byte();
            break;
        case LayoutAttr::LAYOUT_ATTR_LABEL_X:
            title->GetWidget()->SetX(node.Number());
            break;
        case LayoutAttr::LAYOUT_ATTR_LABEL_RIGHT_MARGIN:
            title->rightInset = node.Number();
            break;
        default:
            break;
        }
        // The item's own text and background colours also become the normal colours of the two
        // popup buttons.
        for (CTextButton* button : {setButton, cancelButton}) {
            if (!button)
                continue;
            if (node.code == LayoutAttr::LAYOUT_ATTR_FOREGROUND_COLOR)
                button->textColours[VisualState::Normal] = node.Colour();
            else if (node.code == LayoutAttr::LAYOUT_ATTR_BACKGROUND_COLOR)
                button->backgroundColours[VisualState::Normal] = node.Colour();
        }
    }
    title->fontId = GetFontGuid();
    if (GetFontSize() != 0)
        title->fontSize = static_cast<int32_t>(GetFontSize());
    if (layout) {
        layout->SetParameters(ScaleX(GetLayoutParameter(2)), ScaleY(GetLayoutParameter(3)),
                              ScaleX(GetLayoutParameter(4)), ScaleY(GetLayoutParameter(5)));
        layout->Layout(popup);
    }
    title->GetWidget()->SetWidth(frame->GetWidth());
    // With automatic height the frame follows its content, so the frame's height is passed down
    // only when it is fixed.
    if (!frame->GetAutoHeight() && GetContent()) {
        GetContent()->SetHeight(frame->GetHeight());
        popup->SetHeight(frame->GetHeight());
    }
}

void CDateTimeEditor::ShowField(size_t index)
{
    // A derived class's format has to fit in these six characters, terminator included. Day 7
    // becomes a space, 07 and a space, and a year takes four digits.
    char16_t buffer[6] = {};
    FormatWideString(std::span<char16_t>{buffer}, ViewOf(FieldFormat(index)), fields[index]);
    WideString text = WideString::Copy(ViewOf(buffer, 6));
    // If the copy fails, the field goes on showing its former text.
    if (!text || !fieldLabels[index])
        return;
    fieldTexts[index] = std::move(text);
    fieldLabels[index]->SetText(fieldTexts[index].CStr());
}

// The index must be below FieldCount, as FieldWidget does not check it. Highlight and focus are
// set together here; moving the focus alone would leave the mark on the old field.
void CDateTimeEditor::SelectField(size_t index)
{
    for (size_t i = 0; i < FieldCount; ++i) {
        if (CWidget* widget = FieldWidget(i)) {
            widget->SetShadow(i == index);
            widget->SetForegroundColor(i == index ? Theme::Accent : Theme::Text);
            widget->Invalidate();
        }
    }
    CApplication::GetInstance()->SetFocus(FieldWidget(index));
}

void CDateTimeEditor::OpenPopup()
{
    CWidget* frame = GetWidget();
    if (!frame || !popup)
        return;
    // The callback below may let go of the item, and this keeps it alive until the method ends.
    ItemKeepAlive keep{this};
    // Set before the frame grows. OnHeightChanged would otherwise answer the new height by
    // resizing the content for the closed view.
    popupOpen = true;
    RefreshColors();
    uint32_t opened = PopupOpened;
    CallItem(ITEM_EVENT_PAGE_TIMER, &opened);
    title->GetWidget()->SetVisible(false);
    for (CTextButton* button : spinners)
        button->SetItemState(ItemState::Normal);
    setButton->SetItemState(ItemState::Normal);
    cancelButton->SetItemState(ItemState::Normal);
    setButton->SetText(setText.View());
    cancelButton->SetText(cancelText.View());
    popup->SetVisible(true);
    EFI_TIME time{};
    CopyBytes(WritableBytesOf(time), {GetValueData(), GetValueLength()});
    // The fields are read anew at each opening, so steps from a cancelled popup do not come back.
    ReadFields(time);
    for (size_t i = 0; i < FieldCount; ++i) {
        if (CWidget* widget = FieldWidget(i)) {
            widget->SetVisible(true);
            widget->SetEnabled(true);
            widget->SetFocusable(true);
        }
        ShowField(i);
    }
    // Runs once the fields are visible and filled, and before the content height is read, because
    // that height is its result.
    if (layout)
        layout->Layout(popup);
    // Without a layout, or with a height of zero, the popup keeps the height it has.
    const int32_t height = layout && layout->GetContentHeight() > 0 ? layout->GetContentHeight() : popup->GetHeight();
    lastPopupHeight = height;
    popup->SetWidth(frame->GetWidth());
    popup->SetHeight(height);
    GetContent()->SetHeight(height);
    frame->SetHeight(height + 2 * GetContentInsetY());
    // The fields join the focus order before SelectField gives the first of them the focus.
    InsertFocusRun(frame, focusRun, FieldCount);
    SelectField(0);
}

void CDateTimeEditor::ClosePopup()
{
    CWidget* frame = GetWidget();
    // A second call does nothing, so closing again from a callback or a focus change is harmless.
    if (!frame || !popupOpen)
        return;
    ItemKeepAlive keep{this};
    // Cleared before the frame shrinks, so that OnHeightChanged fits the content to the closed
    // frame again.
    popupOpen = false;
    for (CTextButton* button : spinners)
        button->SetItemState(ItemState::Hidden);
    setButton->SetItemState(ItemState::Hidden);
    cancelButton->SetItemState(ItemState::Hidden);
    for (size_t i = 0; i < FieldCount; ++i) {
        if (CWidget* widget = FieldWidget(i))
            widget->SetVisible(false);
    }
    popup->SetVisible(false);
    // The frame takes the focus before the run is removed, so the focus is not left on a field
    // that is leaving the order.
    CApplication::GetInstance()->SetFocus(frame);
    RemoveFocusRun(frame, focusRun, FieldCount);
    title->GetWidget()->SetVisible(true);
    frame->SetHeight(title->GetWidget()->GetHeight() + 2 * GetContentInsetY());
    uint32_t closed = PopupClosed;
    // Reported last, when the frame already has its closed height.
    CallItem(ITEM_EVENT_PAGE_TIMER, &closed);
}

void CDateTimeEditor::Set()
{
    ItemKeepAlive keep{this};
    // A value too short for an EFI_TIME is neither written nor reported; the popup just closes.
    if (GetValueData() && GetValueLength() >= sizeof(EFI_TIME)) {
        EFI_TIME time{};
        // The whole value is copied first because WriteFields fills in only its own three members.
        // Setting a date so keeps the time of day stored beside it.
        CopyBytes(WritableBytesOf(time), {GetValueData(), GetValueLength()});
        WriteFields(time);
        CopyBytes({MutableValueData(), GetValueLength()}, BytesOf(time));
        // The value is updated before the report, so the receiver reads the new one.
        CallItem(ITEM_EVENT_ACTIVATED, MutableValueData());
    }
    ClosePopup();
}

void CDateTimeEditor::OnSpinner(uint64_t userData, uint32_t* event, void*)
{
    const auto* tag = reinterpret_cast<const SpinnerTag*>(static_cast<uintptr_t>(userData));
    if (!event || *event != ITEM_EVENT_ACTIVATED || !tag->editor->popupOpen)
        return;
    // The remainder is the column and the half is the direction: place 4 gives column 1, stepped
    // down.
    const size_t field = tag->index % FieldCount;
    tag->editor->StepField(field, tag->index < FieldCount);
    // All fields are redrawn, because one step can change another: a new month may lower the day.
    for (size_t i = 0; i < FieldCount; ++i)
        tag->editor->ShowField(i);
}

void CDateTimeEditor::OnSet(uint64_t userData, uint32_t* event, void*)
{
    auto* editor = reinterpret_cast<CDateTimeEditor*>(static_cast<uintptr_t>(userData));
    if (event && *event == ITEM_EVENT_ACTIVATED)
        editor->Set();
    else if (event && *event == ITEM_EVENT_DISMISSED)
        editor->ClosePopup();
}

void CDateTimeEditor::OnCancel(uint64_t userData, uint32_t* event, void*)
{
    auto* editor = reinterpret_cast<CDateTimeEditor*>(static_cast<uintptr_t>(userData));
    if (!event)
        return;
    // The editor is still needed for ClosePopup after the callback has run.
    ItemKeepAlive keep{editor};
    // Cancel reports the same event as Set but hands over no value with it.
    if (*event == ITEM_EVENT_ACTIVATED)
        editor->CallItem(ITEM_EVENT_ACTIVATED);
    if (*event == ITEM_EVENT_ACTIVATED || *event == ITEM_EVENT_DISMISSED)
        editor->ClosePopup();
}

bool CDateTimeEditor::OnKeyAction(CONTROL_ACTION action)
{
    using enum CONTROL_ACTION;
    ItemKeepAlive keep{this};
    if (!popupOpen) {
        if (action == Select) {
            // Only an item in the normal state opens. In another state the key counts as
            // unhandled.
            if (itemState != ItemState::Normal)
                return false;
            OpenPopup();
            return true;
        }
        if (action == Escape)
            return false;
        return CSetupItemWidget::OnKeyAction(action);
    }
    const CWidget* focused = QueryFocus(7);
    const size_t field = SelectedField();
    const bool onSet = setButton && focused == setButton->GetWidget();
    const bool onCancel = cancelButton && focused == cancelButton->GetWidget();
    // With just two buttons, each arrow key simply moves to the other one.
    const auto other = [&] {
        CApplication::GetInstance()->SetFocus(onSet ? cancelButton->GetWidget() : setButton->GetWidget());
    };
    switch (action) {
    case Left:
    case Right:
        if (!focused)
            return false;
        // FieldCount is added before the subtraction because the index is unsigned: left from
        // field 0 gives (0 + 3 - 1) % 3 = 2.
        if (field < FieldCount)
            SelectField(action == Right ? (field + 1) % FieldCount : (field + FieldCount - 1) % FieldCount);
        else if (onSet || onCancel)
            other();
        return true;
    case Up:
    case Down:
        if (!focused)
            return false;
        if (field < FieldCount) {
            StepField(field, action == Up);
            for (size_t i = 0; i < FieldCount; ++i)
                ShowField(i);
        } else if (onSet || onCancel) {
            other();
        }
        return true;
    case Select:
        Set();
        return true;
    case Escape:
        ClosePopup();
        return true;
    // While the popup is open, remaining keys are refused here and do not reach the base.
    default:
        return false;
    }
}

bool CDateTimeEditor::IsPopupPart(const CWidget* widget) const
{
    // The frame counts as part of the popup, so a click on its empty space does not close it.
    if (widget == GetWidget() || widget == popup)
        return true;
    for (const CTextButton* button : spinners) {
        // A click can land on a widget inside the button, so containment is tested, not equality.
        if (button && button->GetWidget() && button->GetWidget()->Contains(widget))
            return true;
    }
    for (const CTextButton* button : {setButton, cancelButton}) {
        if (button && button->GetWidget() && button->GetWidget()->Contains(widget))
            return true;
    }
    for (size_t i = 0; i < FieldCount; ++i) {
        if (widget == FieldWidget(i))
            return true;
    }
    return false;
}

void CDateTimeEditor::OnReleaseOutside(const PointerEvent& event)
{
    // The null test matters to IsPopupPart too: a label that was not made has a null widget, and a
    // null target would match it.
    if (itemState != ItemState::Normal || !popupOpen || !event.target || IsPopupPart(event.target))
        return;
    ClosePopup();
}

void CDateTimeEditor::OnFocusIn()
{
    CSetupItemWidget::OnFocusIn();
    RefreshColors();
}

void CDateTimeEditor::OnFocusOut()
{
    CSetupItemWidget::OnFocusOut();
    RefreshColors();
}

void CDateTimeEditor::OnWidthChanged()
{
    CFramedPanel::OnWidthChanged();
    CWidget* widget = GetContentWidget();
    // With automatic width SetValue sizes the frame from the title, so the frame's width must not
    // be pushed back onto it.
    if (!widget || !GetContent() || widget->GetAutoWidth())
        return;
    widget->SetWidth(GetContent()->GetWidth());
    if (popup)
        popup->SetWidth(GetContent()->GetWidth());
}

void CDateTimeEditor::OnHeightChanged()
{
    CWidget* widget = GetContentWidget();
    CWidget* frame = GetWidget();
    if (!widget || !GetContent() || !frame)
        return;
    // OpenPopup sets the heights of content and frame itself, and they must stand until the popup
    // closes.
    if (popupOpen)
        return;
    // Takes off what SetValue and ClosePopup add: a frame of 40 with an inset of 4 leaves 32 for
    // the content.
    GetContent()->SetHeight(frame->GetHeight() - 2 * GetContentInsetY());
    if (!widget->GetAutoHeight())
        widget->SetHeight(GetContent()->GetHeight());
}

void CDateTimeEditor::RefreshColors()
{
    if (popupOpen)
        return;
    // Disabled wins over hovered, and hovered over focused. A colour of zero counts as not set and
    // lets the next state decide: hovered and focused without a hover colour gives the focus
    // colour.
    uint32_t colour = textColours[VisualState::Normal];
    if (itemState == ItemState::Disabled && textColours[VisualState::Disabled])
        colour = textColours[VisualState::Disabled];
    else if (hovered && textColours[VisualState::Hovered])
        colour = textColours[VisualState::Hovered];
    else if (focused && textColours[VisualState::Focused])
        colour = textColours[VisualState::Focused];
    // With no colour at all the title keeps the one it has, and the base is not called either.
    if (colour == 0)
        return;
    if (CWidget* widget = GetContentWidget())
        widget->SetForegroundColor(colour);
    CSetupItemWidget::RefreshColors();
}
