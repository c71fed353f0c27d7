// A scrolling row of items, such as the advanced mode's tab strip: the arrows move the focus along it, wrapping
// round unless told not to, scroll the focused item into view and may activate it.
#pragma once

#include "toolkit/widgets/linear_layout.h"
#include "toolkit/widgets/scroll_view.h"
#include "toolkit/widgets/setup_item_widget.h"

class CHorizontalListContainer : public CSetupItemWidget {
public:
    static const ClassTag Tag[];

    explicit CHorizontalListContainer(CWidget* parent);

    bool OnKeyAction(CONTROL_ACTION action) override;
    void OnWidthChanged() override;
    void OnHeightChanged() override;
    void OnWidgetEvent(uint32_t code) override;
    void ApplyAttributes(const LAYOUT_ATTRIBUTE* list) override;
    CWidget* GetContentWidget() override { return row; }

protected:
    ~CHorizontalListContainer() override = default;

private:
    bool Step(bool backward);
    void Reveal(CWidget* item, int32_t side);

    CScrollView* scrollView = nullptr;
    CWidget* row = nullptr;
    CLinearLayout* layout = nullptr;
    bool selectOnFocus = false;
    bool noWrap = false;
    // Left passed up from here must not come straight back, as the tab page hands it to its strip.
    bool passingLeft = false;
};
