// Rows of children that wrap at the container's width, with a start margin, a gap after each child and a gap
// between rows. A dragged child swaps places sideways with the neighbour whose midpoint it passes.
#pragma once

#include "toolkit/widgets/drag_swap_layout.h"

class CFlowLayout : public CDragSwapLayout {
public:
    void Layout(CWidget* container) override;
    void CheckHorizontal() override;
    void CheckVertical() override;
    void SetStartX(int32_t value) { startX = value; }
    void SetStartY(int32_t value) { startY = value; }
    void SetSpacing(int32_t value) override { spacing = value; }
    void SetRowGap(int32_t value) { rowGap = value; }

protected:
    ~CFlowLayout() override = default;

private:
    int32_t startX = 0, startY = 0, spacing = 0, rowGap = 0;
};
