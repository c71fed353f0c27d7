// A layout manager that puts each child at the first free place in reading order: left to right, then a row down
// once the container's width is used up. Mode 3 packs from the bottom-right corner instead. Children that keep
// their parent out of their size changes stay where they are and count as taken room.
#pragma once

#include "toolkit/layout_manager.h"

class CPackLayout : public CLayoutManager {
public:
    static constexpr int32_t FromBottomRight = 3;

    explicit CPackLayout(int32_t mode = 0) : mode{mode} {}

    void Layout(CWidget* container) override;
    // NOLINTBEGIN(bugprone-virtual-near-miss): each axis on its own, beside the one-value SetStart and SetSpacing
    void SetStartX(int32_t value) { startX = value; }
    void SetStartY(int32_t value) { startY = value; }
    void SetSpacingX(int32_t value) { spacingX = value; }
    void SetSpacingY(int32_t value) { spacingY = value; }
    // NOLINTEND(bugprone-virtual-near-miss)
    // The four in one: start x and y, spacing x and y.
    void SetParameters(int32_t x, int32_t y, int32_t spacingXValue, int32_t spacingYValue)
    {
        SetStartX(x);
        SetStartY(y);
        SetSpacingX(spacingXValue);
        SetSpacingY(spacingYValue);
    }
    void SetMode(int32_t value) { mode = value; }
    // The height of the leading run of visible children, with the top margin twice; -1 before the first layout.
    int32_t GetContentHeight() const { return contentHeight; }

protected:
    ~CPackLayout() override = default;

private:
    int32_t startX = 0, startY = 0, spacingX = 0, spacingY = 0;
    int32_t contentHeight = -1;
    int32_t mode;
};
