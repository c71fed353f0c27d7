// The layout of a fan graph's point handles: every child becomes a handle that the pointer drags, and the layout
// keeps the curve rising from left to right and inside the chart, and shows the dragged point's temperature and
// duty next to the pointer.
#pragma once

#include "toolkit/layout_manager.h"

#include <cstdint>

class CCurvePointLayout : public CLayoutManager {
public:
    static constexpr size_t MaximumPoints = 11;
    // Neighbouring points stay this many degrees apart.
    static constexpr int32_t PointGap = 5;

    void Layout(CWidget*) override {}
    void OnChildAdded(CWidget* container, CWidget* child) override;
    void OnChildRemoved(CWidget* container, CWidget* child) override;
    void SetMargin(int32_t value) override { parameters[0] = value; }
    void SetStart(int32_t value) override { parameters[1] = value; }
    void SetSpacing(int32_t value) override { parameters[2] = value; }
    void SetOrientation(int32_t value) override { parameters[3] = value; }

    void OnPointXChanged();
    void OnPointYChanged();

    size_t PointCount() const { return count; }
    CWidget* Point(size_t index) const { return index < count ? points[index] : nullptr; }

    bool draggingEnabled = true;
    bool savePending = false;

protected:
    ~CCurvePointLayout() override = default;

private:
    CWidget* Dragged() const;
    int32_t IndexOf(const CWidget* point) const;
    void Finish(CWidget* point);
    void ShowTooltip(CWidget* point);

    CWidget* container = nullptr;
    int32_t parameters[4] = {};
    CWidget* points[MaximumPoints] = {};
    size_t count = 0;
    // Where each point was last found, or put, keeping its rules; a move that no place satisfies returns there.
    static constexpr int32_t NoValidX = INT32_MIN;
    int32_t lastValidX[MaximumPoints] = {};
};
