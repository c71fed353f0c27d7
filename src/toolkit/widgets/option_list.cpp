#include "toolkit/widgets/option_list.h"

#include "toolkit/application.h"
#include "toolkit/display_scale.h"
#include "toolkit/widgets/option_tags.h"
#include "toolkit/widgets/popup_state.h"
#include "toolkit/widgets/theme.h"

namespace {

constexpr int32_t RowTextX = 10;
constexpr int32_t ListPadding = 8;

} // namespace

COptionList::COptionList(CWidget* parent) : CSetupItemWidget{parent}
{
    holder = new CClickCallbackHolder(this, OnRowChosen);
    scrollView = new CScrollView(GetContent(), CScrollView::Mode::Vertical);
    if (scrollView && scrollView->GetWidget()) {
        scrollView->Release();
        rows = new CWidget(scrollView->GetWidget());
    }
    if (rows) {
        scrollView->GetWidget()->NotifyChildAdded(rows);
        rows->SetAutoSize(true);
        rows->SetAutoHeight(true);
        if (auto* layout = new CLinearLayout(CLinearLayout::Orientation::Vertical)) {
            rows->SetLayoutManager(layout);
            layout->Release();
        }
        scrollView->SetContent(rows);
    }
    if (CWidget* frame = GetWidget()) {
        frame->SetFill(true);
        frame->SetBorder(true);
        frame->SetShadow(true);
    }
    SetBorderColour(Theme::Line);
    SetFillColour(Theme::Panel);
    borderColours[VisualState::Focused] = Theme::Line;
    borderColours[VisualState::Hovered] = Theme::Line;
    borderColours[VisualState::HoveredFocused] = Theme::Line;
    fillColours[VisualState::Normal] = Theme::Panel;
    fillColours[VisualState::Focused] = Theme::Panel;
    fillColours[VisualState::Hovered] = Theme::Panel;
    rowTextColours[VisualState::Focused] = Theme::Text;
    rowBackgroundColours[VisualState::Focused] = Theme::Raised;
    rowBackgroundColours[VisualState::Hovered] = Theme::Raised;
    rowBackgroundColours[VisualState::HoveredFocused] = Theme::Raised;
}

COptionList::~COptionList()
{
    // Rows that outlive the list must not report to it.
    if (holder) {
        holder->Detach();
        holder->Release();
    }
}

void COptionList::ApplyAttributes(const LAYOUT_ATTRIBUTE* list)
{
    CSetupItemWidget::ApplyAttributes(list);
    ApplyListColours(list);
}

void COptionList::SetRowFont(const EFI_GUID* guid, uint32_t size)
{
    hasRowFont = guid != nullptr;
    if (guid)
        rowFont = *guid;
    rowFontSize = size;
}

void COptionList::ApplyListColours(const LAYOUT_ATTRIBUTE* list)
{
    for (const auto& node : AttributeNodes{list}) {
        const auto code = static_cast<uint32_t>(node.code);
        if (node.code == LayoutAttr::LAYOUT_ATTR_ROWS_AUTO_SIZE && rows) {
            rows->SetAutoHeight(node.Flag());
            rows->SetAutoSize(node.Flag());
        } else if (node.code == LayoutAttr::LAYOUT_ATTR_REPORT_OUTSIDE_RELEASE) {
            reportOutsideRelease = node.Flag();
        } else if (code >= 1010 && code <= 1015) {
            // Text and background of the normal, focused and hovered states, in pairs.
            constexpr VisualState states[] = {VisualState::Normal, VisualState::Focused, VisualState::Hovered};
            const VisualState state = states[(code - 1010) / 2];
            ((code - 1010) % 2 == 0 ? textColours : backgroundColours)[state] = node.Colour();
        } else if (code >= 1016 && code <= 1023) {
            constexpr VisualState states[] = {VisualState::Normal, VisualState::Focused, VisualState::Hovered,
                                              VisualState::HoveredFocused};
            const VisualState state = states[(code - 1016) / 2];
            ((code - 1016) % 2 == 0 ? rowTextColours : rowBackgroundColours)[state] = node.Colour();
        }
    }
}

void COptionList::StyleNewRow(COptionRow& row, size_t index)
{
    for (size_t s = 0; s < static_cast<size_t>(VisualState::Count); ++s) {
        const auto state = static_cast<VisualState>(s);
        const uint32_t text = rowTextColours[state] ? rowTextColours[state] : textColours[state];
        if (text)
            row.textColours[state] = text;
        const uint32_t background =
            rowBackgroundColours[state] ? rowBackgroundColours[state] : backgroundColours[state];
        if (background)
            row.backgroundColours[state] = background;
    }
    if (CTextLabel* label = row.GetLabel()) {
        const uint32_t size = rowFontSize ? rowFontSize : GetFontSize();
        if (size != 0)
            label->fontSize = static_cast<int32_t>(size);
        label->fontId = hasRowFont ? &rowFont : GetFontGuid();
    }
    row.SetClickHolder(holder, static_cast<uint32_t>(index));
}

COptionRow* COptionList::MakeRow(size_t index)
{
    // Rows of an earlier array are used again in order; only the missing ones are made.
    size_t position = 0;
    for (CWidget* child = rows->GetFirstChild(); child; child = child->GetNextSibling(), ++position) {
        if (position == index)
            return static_cast<COptionRow*>(CSetupItemWidget::ItemOf(child));
    }
    auto* row = new COptionRow(rows, rows->GetWidth());
    if (!row)
        return nullptr;
    row->Release();
    if (CWidget* widget = row->LabelWidget()) {
        widget->SetAutoHeight(true);
        widget->SetWidth(rows->GetWidth() - RowTextX);
    }
    StyleNewRow(*row, index);
    return row;
}

void COptionList::SetLayoutData(void* data)
{
    CSetupItemWidget::SetLayoutData(data);
    const auto* array = static_cast<const OPTION_ARRAY*>(data);
    if (!rows || !array || GetLayoutKind() != LayoutKind::OptionArray || !array->entries)
        return;
    statusTag = array->count == 3 && ReadStatusTag(ViewOf(array->OptionText(2)));
    optionCount = statusTag ? 2 : array->count;
    visibleRows = static_cast<uint16_t>(std::min<uint32_t>(MostVisibleRows, optionCount));

    // Rows beyond the new array would stay clickable and report indexes past it.
    size_t position = 0;
    for (CWidget* child = rows->GetFirstChild(); child;) {
        CWidget* next = child->GetNextSibling();
        if (position++ >= optionCount)
            rows->RemoveChild(child);
        child = next;
    }
    rowTable = {};
    if (!rowTable.Resize(optionCount)) {
        optionCount = 0;
        return;
    }
    int32_t shownHeight = 0;
    for (size_t i = 0; i < optionCount; ++i) {
        COptionRow* row = MakeRow(i);
        if (!row)
            break;
        rowTable[i] = row;
        row->SetRowIndex(static_cast<uint32_t>(i));
        row->SetValueKind(array->Options()[i].textKind);
        CWidget* widget = row->LabelWidget();
        if (widget) {
            widget->SetAutoHeight(true);
            widget->SetWidth(rows->GetWidth() - RowTextX);
        }
        const WideView text = ViewOf(array->OptionText(i));
        if (const auto tag = ReadColourTag(text)) {
            row->ShowText(tag->text);
            row->textColours[VisualState::Normal] = tag->textColour;
            row->backgroundColours[VisualState::Normal] = tag->background;
            row->OnFocusIn();
            row->OnFocusOut();
        } else {
            row->ShowText(text);
        }
        if (widget) {
            if (i < visibleRows)
                shownHeight += widget->GetHeight();
            widget->SetX(RowTextX);
        }
    }
    if (focusedIndex >= optionCount)
        focusedIndex = optionCount ? static_cast<uint16_t>(optionCount - 1) : 0;
    if (selectedIndex >= optionCount)
        selectedIndex = focusedIndex;
    CWidget* frame = GetWidget();
    if (rows->GetAutoHeight() && shownHeight > 0)
        frame->SetHeight(shownHeight + ListPadding);
    else if (!rows->GetAutoHeight() && GetContent())
        frame->SetHeight(GetContent()->GetHeight() + ListPadding);
}

void COptionList::SetValue(void* data, size_t length)
{
    CSetupItemWidget::SetValue(data, length);
    if (!data || length < 2 || GetValueKind() != ItemValueKind::ITEM_VALUE_OPTION)
        return;
    uint16_t index = 0;
    std::memcpy(&index, GetValueData(), sizeof(index));
    if (index >= optionCount)
        return;
    selectedIndex = index;
    if (COptionRow* row = RowAt(focusedIndex))
        row->OnFocusOut();
    focusedIndex = index;
}

void COptionList::FocusSelectedRow()
{
    if (COptionRow* row = RowAt(focusedIndex))
        row->OnFocusOut();
    if (COptionRow* row = RowAt(selectedIndex))
        row->OnFocusIn();
    focusedIndex = selectedIndex;
}

void COptionList::OnFocusIn()
{
    CSetupItemWidget::OnFocusIn();
    if (COptionRow* row = RowAt(focusedIndex))
        row->OnFocusIn();
}

void COptionList::OnFocusOut()
{
    CSetupItemWidget::OnFocusOut();
    if (COptionRow* row = RowAt(focusedIndex))
        row->OnFocusOut();
}

void COptionList::MoveFocus(int32_t to)
{
    if (to < 0 || static_cast<uint32_t>(to) >= optionCount)
        return;
    if (COptionRow* row = RowAt(focusedIndex))
        row->OnFocusOut();
    focusedIndex = static_cast<uint16_t>(to);
    if (COptionRow* row = RowAt(focusedIndex))
        row->OnFocusIn();
}

void COptionList::ShowRow(size_t index, bool atTop)
{
    COptionRow* row = RowAt(index);
    CWidget* viewport = GetContent();
    CWidget* label = row ? row->LabelWidget() : nullptr;
    if (!label || !viewport)
        return;
    const int32_t margin = static_cast<int32_t>(GetFrameMargin() * DisplayScaleY);
    if (atTop && label->GetScreenY() < viewport->GetScreenY())
        AnimateMove(rows, label, viewport, margin, 0, 1);
    else if (!atTop && label->GetScreenY() + label->GetHeight() > viewport->GetScreenY() + viewport->GetHeight())
        AnimateMove(rows, label, viewport, margin, 0, 2);
}

bool COptionList::OnKeyAction(CONTROL_ACTION action)
{
    using enum CONTROL_ACTION;
    ItemKeepAlive keep{this};
    const auto shown = static_cast<int32_t>(optionCount);
    const int32_t f = focusedIndex;
    CWidget* viewport = GetContent();
    switch (action) {
    case Select:
        if (COptionRow* row = RowAt(focusedIndex))
            row->Activate();
        return true;
    case Up:
        if (shown == 0)
            return true;
        MoveFocus(f > 0 ? f - 1 : 0);
        ShowRow(focusedIndex, true);
        return true;
    case Down:
        if (shown == 0)
            return true;
        if (f < shown - 1)
            MoveFocus(f + 1);
        ShowRow(focusedIndex, false);
        return true;
    case PageUp:
        if (statusTag || shown == 0 || !viewport)
            return true;
        for (int32_t i = f; i >= 0; --i) {
            const COptionRow* row = RowAt(static_cast<size_t>(i));
            CWidget* label = row ? row->LabelWidget() : nullptr;
            if (label && label->GetScreenY() < viewport->GetScreenY()) {
                MoveFocus(std::max(i - visibleRows + 1, 0));
                ShowRow(focusedIndex, true);
                break;
            }
        }
        return true;
    case PageDown:
        if (statusTag || shown == 0 || !viewport)
            return true;
        for (int32_t i = f; i < shown; ++i) {
            const COptionRow* row = RowAt(static_cast<size_t>(i));
            CWidget* label = row ? row->LabelWidget() : nullptr;
            if (label && label->GetScreenY() + label->GetHeight() > viewport->GetScreenY() + viewport->GetHeight()) {
                MoveFocus(std::min(i + visibleRows - 1, shown - 1));
                ShowRow(focusedIndex, false);
                break;
            }
        }
        return true;
    case NextField:
        return CSetupItemWidget::OnKeyAction(action);
    case Increase:
    case Decrease: {
        if (shown == 0)
            return true;
        const int32_t to = action == Increase ? (f < shown - 1 ? f + 1 : 0) : (f > 0 ? f - 1 : shown - 1);
        MoveFocus(to);
        selectedIndex = focusedIndex;
        // The choice is reported even while a closed selector keeps its list disabled.
        CWidget* frame = GetWidget();
        const bool wasEnabled = frame->GetEnabled();
        frame->SetEnabled(true);
        if (COptionRow* row = RowAt(focusedIndex))
            row->Activate();
        if (GetWidget() && !wasEnabled)
            GetWidget()->SetEnabled(false);
        return true;
    }
    case Escape:
        if (HasItemCallback() && GetWidget()->GetEnabled())
            CallItem(ITEM_EVENT_DISMISSED);
        FocusSelectedRow();
        return true;
    case Home:
        if (shown == 0)
            return true;
        MoveFocus(0);
        ShowRow(0, true);
        return true;
    case End:
        if (shown == 0)
            return true;
        MoveFocus(shown - 1);
        ShowRow(static_cast<size_t>(shown - 1), false);
        return true;
    default:
        return false;
    }
}

void COptionList::OnRowChosen(void* owner, uint32_t index)
{
    auto* list = static_cast<COptionList*>(owner);
    if (!list->HasItemCallback() || !list->GetWidget() || !list->GetWidget()->GetEnabled())
        return;
    PopupListChoice = static_cast<uint16_t>(index);
    if (ModalDialogActive == 1) {
        PopupListChosen = 1;
        CApplication::GetInstance()->modalExit = true;
        return;
    }
    uint32_t chosen = index;
    list->CallItem(ITEM_EVENT_ACTIVATED, &chosen);
}

void COptionList::OnReleaseOutside(const PointerEvent&)
{
    if (reportOutsideRelease && HasItemCallback() && GetWidget() && GetWidget()->GetEnabled())
        CallItem(ITEM_EVENT_DISMISSED);
}

void COptionList::OnXChanged()
{
    CWidget* content = GetContent();
    if (!content || !rows || !scrollView->GetWidget())
        return;
    scrollView->GetWidget()->SetX(content->GetX() + 1);
    rows->SetX(content->GetX() + 1);
}

void COptionList::OnYChanged()
{
    CWidget* content = GetContent();
    if (!content || !rows || !scrollView->GetWidget())
        return;
    rows->SetY(content->GetY());
    scrollView->GetWidget()->SetY(content->GetY() + GetFrameMargin());
}

void COptionList::OnWidthChanged()
{
    CFramedPanel::OnWidthChanged();
    CWidget* content = GetContent();
    if (!content || !rows || !scrollView->GetWidget())
        return;
    if (!rows->GetAutoWidth())
        rows->SetWidth(content->GetWidth() - 4);
    scrollView->GetWidget()->SetWidth(content->GetWidth() - 4);
}

void COptionList::OnHeightChanged()
{
    CFramedPanel::OnHeightChanged();
    CWidget* content = GetContent();
    if (!content || !rows || !scrollView->GetWidget())
        return;
    if (!rows->GetAutoHeight())
        rows->SetHeight(content->GetHeight());
    scrollView->GetWidget()->SetHeight(content->GetHeight() - 2 * GetFrameMargin());
}
