// Items in one row or column inside a scroll view, which the user drags along it to a new place. On release the
// panel reports the new order of the items' ids; entries of the order that have no item keep their places.
#pragma once

#include "toolkit/widgets/reorder_layout.h"
#include "toolkit/widgets/scroll_view.h"
#include "toolkit/widgets/setup_item_widget.h"

class CReorderPanel : public CSetupItemWidget {
public:
    explicit CReorderPanel(CWidget* parent);

    void OnRelease(const PointerEvent& event) override;
    bool OnKeyAction(CONTROL_ACTION action) override;
    void OnWidthChanged() override;
    void OnHeightChanged() override;
    void OnWidgetEvent(uint32_t code) override;
    void ApplyAttributes(const LAYOUT_ATTRIBUTE* list) override;
    // An option array whose entries are 16-bit ids: the whole order, of which the items show some.
    void SetValue(void* data, size_t length) override;
    CWidget* GetContentWidget() override { return row; }

    void ResetLayout();
    bool IsVertical() const { return vertical; }
    const Vector<uint16_t>& GetOrder() const { return order; }

protected:
    ~CReorderPanel() override = default;

private:
    bool Step(bool backward);
    void Reveal(CWidget* item, int32_t side);
    void Reorder();

    CScrollView* scrollView = nullptr;
    CWidget* row = nullptr;
    CReorderLayout* layout = nullptr;
    int32_t lastExtent = -1;
    bool passUp = true;
    bool vertical = true;
    Vector<uint16_t> order;
};
