// Items in rows that wrap at the panel's width; an item dragged sideways past a neighbour swaps places with it,
// and on release the focus order follows the new left-to-right order.
#pragma once

#include "toolkit/widgets/flow_layout.h"
#include "toolkit/widgets/setup_item_widget.h"

class CFlowPanel : public CSetupItemWidget {
public:
    explicit CFlowPanel(CWidget* parent);

    void OnRelease(const PointerEvent& event) override;
    bool OnKeyAction(CONTROL_ACTION action) override;
    void OnWidthChanged() override;
    void OnHeightChanged() override;
    void ApplyAttributes(const LAYOUT_ATTRIBUTE* list) override;
    CWidget* GetContentWidget() override { return area; }

protected:
    ~CFlowPanel() override = default;

private:
    CWidget* area = nullptr;
    CFlowLayout* layout = nullptr;
};
