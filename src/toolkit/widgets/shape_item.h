// The divider of the setup pages: a line two pixels thick across the item at half its height, in the item's
// foreground colour.
#pragma once

#include "toolkit/shape_component.h"
#include "toolkit/widgets/setup_item_widget.h"

class CShapeItem : public CSetupItemWidget {
public:
    static constexpr int32_t LineThickness = 2;

    explicit CShapeItem(CWidget* parent);

    void OnXChanged() override;
    void OnYChanged() override;
    void OnWidthChanged() override;
    void OnHeightChanged() override;
    void ApplyAttributes(const LAYOUT_ATTRIBUTE* list) override;
    void SetItemState(ItemState state) override;
    CWidget* GetContentWidget() override { return shape ? shape->GetWidget() : nullptr; }

protected:
    ~CShapeItem() override = default;

private:
    CShapeComponent* shape = nullptr;
};
