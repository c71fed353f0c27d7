// The fan page's curve editor: the preset curve in use, or in manual mode the saved and the current curve through
// five point handles that the user drags.
#pragma once

#include "toolkit/widgets/curve_point_layout.h"
#include "toolkit/widgets/fan_curve_block.h"
#include "toolkit/widgets/setup_item_widget.h"
#include "toolkit/widgets/theme.h"

class CFanCurveGraph : public CSetupItemWidget {
public:
    static constexpr size_t CurvePoints = 5;
    static constexpr uint32_t PresetColour = Theme::Accent;
    static constexpr uint32_t SavedColour = Theme::Dim;
    static constexpr uint32_t CurrentColour = Theme::Text;

    explicit CFanCurveGraph(CWidget* parent);

    void Paint(gfx::Canvas& canvas) override;
    void OnRelease(const PointerEvent& event) override;
    void OnWidthChanged() override;
    void OnHeightChanged() override;
    void OnWidgetEvent(uint32_t code) override { DeliverUp(code); }
    void ApplyAttributes(const LAYOUT_ATTRIBUTE* list) override;
    CWidget* GetContentWidget() override { return points; }

    void SetMode(uint32_t newMode);
    uint32_t GetMode() const { return mode; }
    // x of the five points into values 0 to 4, y into 5 to 9; false, with nothing written, without five points.
    bool GetPoints(uint32_t (&values)[10]) const;
    void SavePoints();
    void RevertPoints();
    bool IsChanged() const { return changed; }
    CCurvePointLayout* GetLayout() const { return layout; }

    FAN_CURVE_BLOCK block{};
    bool zeroDutyStart = false;
    uint32_t keptValue = 0;

protected:
    ~CFanCurveGraph() override = default;

private:
    void DrawCurve(gfx::Canvas& canvas, const int32_t (&x)[5], const int32_t (&y)[5], uint32_t colour, bool manual);
    void InvalidateChart();

    CWidget* points = nullptr;
    CCurvePointLayout* layout = nullptr;
    int32_t offsetX = 0, offsetY = 0;
    uint32_t mode = ManualMode;
    bool changed = false;
};
