// One row or one column of children; a dragged child swaps places along that axis with the neighbour whose
// midpoint it passes, and stays on its line across it.
#pragma once

#include "toolkit/widgets/drag_swap_layout.h"

class CReorderLayout : public CDragSwapLayout {
public:
    enum Orientation : int32_t { Row = 0, Column = 1 };

    void Layout(CWidget* container) override;
    void OnChildAdded(CWidget* container, CWidget* child) override;
    void CheckHorizontal() override;
    void CheckVertical() override;
    void SetOrientation(int32_t value) override { orientation = value; }
    void SetStart(int32_t value) override { start = value; }
    void SetSpacing(int32_t value) override { spacing = value; }
    int32_t GetOrientation() const { return orientation; }
    int32_t GetStart() const { return start; }
    int32_t GetExtent() const { return extent; }

protected:
    ~CReorderLayout() override = default;

private:
    void Check(bool horizontal);

    int32_t orientation = Row;
    int32_t start = 0;
    int32_t spacing = 0;
    int32_t extent = -1;
};
