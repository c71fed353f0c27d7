// A layout manager that stacks the visible children one after another: a column (vertical) or a row, from a start
// offset with a spacing between them. Children that keep their parent out of their size changes take no room.
#pragma once

#include "toolkit/layout_manager.h"

class CLinearLayout : public CLayoutManager {
public:
    enum class Orientation : int32_t { Horizontal = 0, Vertical = 1 };

    explicit CLinearLayout(Orientation orientation, int32_t start = 0, int32_t spacing = 0)
        : orientation{orientation}, start{start}, spacing{spacing}
    {
    }

    void Layout(CWidget* container) override;
    void SetOrientation(int32_t value) override
    {
        orientation = value == 0 ? Orientation::Horizontal : Orientation::Vertical;
    }
    void SetStart(int32_t value) override { start = value; }
    void SetSpacing(int32_t value) override { spacing = value; }

protected:
    ~CLinearLayout() override = default;

private:
    Orientation orientation;
    int32_t start;
    int32_t spacing;
};
