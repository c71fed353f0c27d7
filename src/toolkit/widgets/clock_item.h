// The clock of the setup's pages: the time in large digits, the date and the weekday beside it, and a small
// button. It reads the real-time clock every 100 ms; activating it reports event 9, which opens the date and time.
#pragma once

#include "toolkit/text_label.h"
#include "toolkit/timer_manager.h"
#include "toolkit/widgets/text_button.h"

class CClock : public CSetupItemWidget, private CTimerCallback {
public:
    explicit CClock(CWidget* parent);

    void OnClick(const PointerEvent& event) override;
    void OnPointerEnter(const PointerEvent& event) override;
    void OnPointerLeave(const PointerEvent& event) override;
    bool OnKeyAction(CONTROL_ACTION action) override;
    void OnFocusIn() override;
    void OnFocusOut() override;
    void Activate() override;
    void ApplyAttributes(const LAYOUT_ATTRIBUTE* list) override;
    void SetItemState(ItemState state) override;
    CWidget* GetContentWidget() override { return LabelWidget(date); }
    void RefreshColors() override;

    WideView GetDateText() const { return dateText.View(); }
    WideView GetTimeText() const { return timeText.View(); }
    WideView GetWeekdayText() const { return weekdayText.View(); }
    CTextButton* GetButton() const { return button; }

protected:
    ~CClock() override;

private:
    static void OnButtonEvent(uint64_t userData, uint32_t* event, void* data);
    static CWidget* LabelWidget(CTextLabel* label) { return label ? label->GetWidget() : nullptr; }
    void OnTimerExpired() override { ShowTime(); }
    // Reads the clock; a failed read keeps the texts shown.
    bool ShowTime();
    void Show(CTextLabel* label, WideString& kept, WideString text);

    CTextButton* button = nullptr;
    CTextLabel* date = nullptr;
    CTextLabel* time = nullptr;
    CTextLabel* weekday = nullptr;
    WideString dateText, timeText, weekdayText;
    uint32_t timerId = 0;
};
