// The small fan chart of the simple mode page: one of the stored curves, or a sampled curve filled with a picture.
#pragma once

#include "common/vector.h"
#include "toolkit/timer_manager.h"
#include "toolkit/widgets/fan_curve_block.h"
#include "toolkit/widgets/setup_item_widget.h"
#include "toolkit/widgets/theme.h"

class CFanCurvePreview : public CSetupItemWidget, private CTimerCallback {
public:
    static constexpr uint32_t DefaultCurveColour = Theme::Accent;
    static constexpr uint16_t FillPicture = 1838;

    explicit CFanCurvePreview(CWidget* parent);

    void Paint(gfx::Canvas& canvas) override;
    void ApplyAttributes(const LAYOUT_ATTRIBUTE* list) override;
    void SetItemState(ItemState state) override;
    CWidget* GetContentWidget() override { return GetWidget(); }

    // One sample per pixel column, which the owner writes before it redraws the chart.
    Vector<uint16_t> samples;
    FAN_CURVE_BLOCK block{};
    uint8_t settings[16] = {};
    // Starts the item's page timer: event 23 every so many ticks.
    void StartTimer(uint32_t ticks);

    bool InPresetMode() const { return settings[0] != 0; }
    uint16_t FullScale() const { return static_cast<uint16_t>(settings[6] | settings[7] << 8); }

protected:
    ~CFanCurvePreview() override;

private:
    void OnTimerExpired() override { CallItem(ITEM_EVENT_PAGE_TIMER); }

    uint32_t timerId = 0;
    int32_t offsetX = 0, offsetY = 0;
    uint32_t curveColour = DefaultCurveColour;
};
