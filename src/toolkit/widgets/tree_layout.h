// The layout of a tree node's rows: the node's own text first, then its child nodes, each visible one a step to
// the right and under the one before.
#pragma once

#include "toolkit/layout_manager.h"

class CTreeLayout : public CLayoutManager {
public:
    static constexpr int32_t ChildIndent = 20;

    void Layout(CWidget* container) override;
    void SetMargin(int32_t value) override { indent = value; }
    void SetStart(int32_t value) override { start = value; }
    void SetSpacing(int32_t value) override { spacing = value; }
    void SetParameter5(int32_t value) override { further = value; }
    int32_t GetContentHeight() const { return contentHeight; }

protected:
    ~CTreeLayout() override = default;

private:
    int32_t indent = 0;
    int32_t start = 0;
    int32_t further = 0;
    int32_t spacing = 0;
    int32_t contentHeight = -1;
};
