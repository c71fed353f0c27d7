/*
 * Shows the date, time and weekday from the firmware clock in three labels, with a small button
 * beside them. The button, a click and the Select key all lead to Activate, which reports to the
 * item when that is allowed. ApplyAttributes sets the fonts and the button's picture, fills the
 * labels through ShowTime and lays them out. The focus handlers let RefreshColors choose the text
 * colour again.
 */
#include "toolkit/widgets/clock_item.h"

#include "common/services.h"
#include "toolkit/widgets/calendar.h"
#include "toolkit/widgets/theme.h"

namespace {

// The order must match the result of Weekday, which counts from 0 for Sunday: 4 February 2026
// gives 3, Wednesday.
constexpr const char16_t* WeekdayNames[] = {u"Sunday",   u"Monday", u"Tuesday", u"Wednesday",
                                            u"Thursday", u"Friday", u"Saturday"};

CTextLabel* MakeLabel(CWidget* parent, double size)
{
    auto* label = new CTextLabel(parent);
    if (!label)
        return nullptr;
    // This gives up the reference from the creation. The label is still used afterwards, so its
    // life depends on another holder.
    label->Release();
    label->fontSize = ScaleY(size);
    label->verticalAlignment = 1;
    label->horizontalAlignment = 1;
    label->multiLine = false;
    if (CWidget* widget = label->GetWidget())
        widget->SetForegroundColor(Theme::Text);
    return label;
}

} // namespace

CClock::CClock(CWidget* parent) : CSetupItemWidget{parent}
{
    time = MakeLabel(GetContent(), 32);
    date = MakeLabel(GetContent(), 12);
    weekday = MakeLabel(GetContent(), 12);
    if (CWidget* frame = GetWidget())
        frame->SetEnabled(true);
    button = new CTextButton(GetContent());
    if (button) {
        button->Release();
        // The callback is a plain function without an object, so the clock travels as a number
        // that OnButtonEvent casts back.
        button->SetUserData(reinterpret_cast<uintptr_t>(this));
        button->SetItemCallback(OnButtonEvent);
        CWidget* widget = button->GetWidget();
        widget->SetWidth(ScaleX(18));
        widget->SetHeight(ScaleY(18));
        widget->SetX(ScaleX(152));
        widget->SetY(0);
    }
    const uint32_t id = CTimerManager::GetInstance()->AddCallbackTimer(this, 1);
    // A full table is stored as 0, the same as no timer, so the destructor needs only one test
    // before it kills the timer.
    timerId = id == CTimerManager::CallbackTableFull ? 0 : id;
}

CClock::~CClock()
{
    if (timerId != 0)
        CTimerManager::GetInstance()->KillTimer(timerId);
}

void CClock::OnButtonEvent(uint64_t userData, uint32_t* event, void*)
{
    // The pointer entering or leaving the button is no activation; every other event counts as
    // one.
    if (!event || *event == ITEM_EVENT_POINTER_ENTERED || *event == ITEM_EVENT_POINTER_LEFT)
        return;
    reinterpret_cast<CClock*>(static_cast<uintptr_t>(userData))->Activate();
}

void CClock::Activate()
{
    if (CanReportToItem())
        CallItem(ITEM_EVENT_ACTIVATED);
}

void CClock::OnClick(const PointerEvent&)
{
    if (itemState == ItemState::Normal)
        Activate();
}

bool CClock::OnKeyAction(CONTROL_ACTION action)
{
    if (action != CONTROL_ACTION::Select)
        return CSetupItemWidget::OnKeyAction(action);
    // The key counts as handled even when Activate had nothing to report to.
    Activate();
    return true;
}

void CClock::OnPointerEnter(const PointerEvent& event)
{
    if (!StatefulPointerEnter(event))
        return;
    // NOLINTNEXTLINE(bugprone-parent-virtual-call): the item's own part ran above; the event goes on to the parent.
    CComponent::OnPointerEnter(event);
}

void CClock::OnPointerLeave(const PointerEvent& event)
{
    if (!StatefulPointerLeave(event))
        return;
    // NOLINTNEXTLINE(bugprone-parent-virtual-call): the item's own part ran above; the event goes on to the parent.
    CComponent::OnPointerLeave(event);
}

void CClock::OnFocusIn()
{
    CSetupItemWidget::OnFocusIn();
    RefreshColors();
}

void CClock::OnFocusOut()
{
    CSetupItemWidget::OnFocusOut();
    RefreshColors();
}

void CClock::SetItemState(ItemState state)
{
    CSetupItemWidget::SetItemState(state);
    if (button)
        button->SetItemState(state);
}

void CClock::Show(CTextLabel* label, WideString& kept, WideString text)
{
    // An empty conversion result leaves both the label and the kept text as they were.
    if (!label || !text)
        return;
    // The text moves into the clock's own string first, so the pointer given to the label doesn't
    // point into an argument that ends with this call.
    kept = std::move(text);
    label->SetText(kept.CStr());
}

bool CClock::ShowTime()
{
    EFI_TIME now{};
    // When the clock can't be read, the labels keep their last texts and the caller gets false.
    if (!RuntimeServices || EFI_ERROR(RuntimeServices->GetTime(&now, nullptr)))
        return false;
    Show(date, dateText, ItemValueToText(BytesOf(now), ItemValueKind::ITEM_VALUE_DATE));
    Show(time, timeText, ItemValueToText(BytesOf(now), ItemValueKind::ITEM_VALUE_TIME_SHORT));
    Show(weekday, weekdayText, WideString::Copy(WeekdayNames[Weekday(now.Year, now.Month, now.Day)]));
    return true;
}

void CClock::ApplyAttributes(const LAYOUT_ATTRIBUTE* list)
{
    CSetupItemWidget::ApplyAttributes(list);
    CWidget* frame = GetWidget();
    if (!frame || !button)
        return;
    // Each code names an icon slot; the last one that has a picture is the button's.
    for (const auto& node : AttributeNodes{list}) {
        // Slot 5 stands for no slot. Codes outside the pairs below keep it, and the test after the
        // switch then stops it from being used as an index.
        size_t slot = 5;
        switch (static_cast<uint32_t>(node.code)) {
        case 377:
        case 382:
            slot = 0;
            break;
        case 378:
        case 383:
            slot = 1;
            break;
        case 381:
        case 386:
            slot = 2;
            break;
        default:
            break;
        }
        if (slot < 5 && iconImages[slot].id != 0) {
            button->GetWidget()->SetImageVisible(true);
            button->GetWidget()->SetImage(iconImages[slot].package, iconImages[slot].id);
        }
    }
    for (CTextLabel* label : {date, time, weekday}) {
        if (label)
            label->fontId = GetFontGuid();
    }
    // The result isn't needed, since the layout below is the same whether or not the time could be
    // read.
    ShowTime();
    const int32_t height = frame->GetHeight();
    const auto place = [&](CTextLabel* label, int32_t x, int32_t width, int32_t labelHeight, int32_t y) {
        if (CWidget* widget = LabelWidget(label)) {
            widget->SetWidth(ScaleX(width));
            widget->SetHeight(ScaleY(labelHeight));
            widget->SetX(x);
            widget->SetY(ScaleY(y));
        }
    };
    const int32_t dateHeight = ScaleY(15);
    const int32_t timeHeight = ScaleY(36);
    place(date, 0, 70, 15, height / 4 - dateHeight / 2 + 4);
    // The columns adjoin before scaling: date and weekday take 0 to 70, the time runs from 70 to
    // 152, and the button starts at 152.
    place(time, ScaleX(70), 82, 36, height / 2 - timeHeight / 2 - 2);
    place(weekday, 0, 70, 15, height / 4 + height / 2 - dateHeight / 2);
}

void CClock::RefreshColors()
{
    uint32_t colour = textColours[VisualState::Normal];
    // Hovering goes before focus when both are set.
    if (hovered)
        colour = textColours[VisualState::Hovered];
    else if (focused)
        colour = textColours[VisualState::Focused];
    for (CTextLabel* label : {date, time, weekday}) {
        CWidget* widget = LabelWidget(label);
        // Colour 0 means that none is set, so the label keeps the one it has. An equal colour is
        // skipped to save a repaint of the label.
        if (widget && colour != 0 && colour != widget->GetForegroundColor()) {
            widget->SetForegroundColor(colour);
            widget->Invalidate();
        }
    }
    if (CWidget* frame = GetWidget())
        frame->Invalidate();
}
