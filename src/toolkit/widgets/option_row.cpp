#include "toolkit/widgets/option_row.h"

#include "toolkit/widgets/popup_state.h"
#include "toolkit/widgets/theme.h"

uint8_t ModalDialogActive = 0;
uint16_t PopupListChoice = 0;
uint8_t PopupListChosen = 0;

COptionRow::COptionRow(CWidget* parent, int32_t width) : CStaticText{parent}
{
    CWidget* frame = GetWidget();
    if (!frame)
        return;
    frame->SetX(0);
    frame->SetY(0);
    frame->SetWidth(width);
    frame->SetHeight(0);
    if (CWidget* content = GetContent()) {
        content->SetAlignOffsetX(0);
        content->SetAlignOffsetY(0);
    }
    if (CTextLabel* label = GetLabel()) {
        label->wordBreak = false;
        label->rightInset = 10;
        if (CWidget* widget = label->GetWidget())
            widget->SetForegroundColor(Theme::Text);
    }
    frame->SetAcceptsPointer(true);
    frame->SetEnabled(true);
}

COptionRow::~COptionRow()
{
    if (holder)
        holder->Release();
}

void COptionRow::SetClickHolder(CClickCallbackHolder* newHolder, uint32_t index)
{
    if (newHolder)
        newHolder->AddRef();
    if (holder)
        holder->Release();
    holder = newHolder;
    rowIndex = index;
}

void COptionRow::OnFocusIn()
{
    // A row only shows the focus look; the list keeps the focus.
    focused = true;
    RefreshColors();
}

void COptionRow::RefreshColors()
{
    CStaticText::RefreshColors();
    ShowFocusMark();
}

void COptionRow::ShowFocusMark()
{
    mark.Show(GetWidget(), focused);
}

void COptionRow::Activate()
{
    if (!holder)
        return;
    ItemKeepAlive keep{this};
    const Ref<CClickCallbackHolder> hold{holder};
    holder->Fire(rowIndex);
}

void COptionRow::ApplyAttributes(const LAYOUT_ATTRIBUTE* list)
{
    CStaticText::ApplyAttributes(list);
    CWidget* widget = LabelWidget();
    CWidget* frame = GetWidget();
    if (!widget || !frame || !frame->GetParent())
        return;
    widget->SetAutoHeight(true);
    widget->SetWidth(frame->GetParent()->GetWidth());
}

void COptionRow::ShowText(WideView text)
{
    CStaticText::ShowText(WideString::Copy(text));
}

CClickableOptionRow::CClickableOptionRow(CWidget* parent) : COptionRow{parent, 0}
{
    if (auto* confirm = new CClickCallbackHolder(this, Confirm)) {
        SetClickHolder(confirm, 0);
        confirm->Release();
    }
}

void CClickableOptionRow::Confirm(void* owner, uint32_t)
{
    auto* row = static_cast<CClickableOptionRow*>(owner);
    if (row->CanReportToItem())
        row->CallItem(ITEM_EVENT_ACTIVATED);
}

bool CClickableOptionRow::OnKeyAction(CONTROL_ACTION action)
{
    if (action == CONTROL_ACTION::NextField)
        return false;
    if (action == CONTROL_ACTION::Select) {
        Activate();
        return true;
    }
    return CSetupItemWidget::OnKeyAction(action);
}

void CClickableOptionRow::OnFocusIn()
{
    focused = true;
    // NOLINTNEXTLINE(bugprone-parent-virtual-call): alone, the row takes the focus a list's row leaves to the list.
    CSetupItemWidget::OnFocusIn();
    RefreshColors();
}
