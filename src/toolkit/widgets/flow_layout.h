// Rows of children that wrap at the container's width, with a start margin, a gap after each child and a gap
// between rows. A dragged child swaps places sideways with the neighbour whose midpoint it passes.
#pragma once

#include "toolkit/widgets/drag_swap_layout.h"

class CFlowLayout : public CDragSwapLayout {
public:
    void Layout(CWidget* container) override;
    void CheckHorizontal() override;
    void CheckVertical() override;
    void SetParameters(int32_t newStartX, int32_t newStartY, int32_t newSpacing, int32_t newRowGap)
    {
        startX = newStartX;
        startY = newStartY;
        spacing = newSpacing;
        rowGap = newRowGap;
    }

protected:
    ~CFlowLayout() override = default;

private:
    int32_t startX = 0, startY = 0, spacing = 0, rowGap = 0;
};
