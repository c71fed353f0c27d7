// A scrolling column of items: the list content holds the items, stacked by a linear layout inside a vertical
// scroll view. Up, down, page up and down, home and end move the focus and bring the focused row into view.
#pragma once

#include "toolkit/widgets/linear_layout.h"
#include "toolkit/widgets/scroll_view.h"
#include "toolkit/widgets/setup_item_widget.h"

class CVerticalListContainer : public CSetupItemWidget {
public:
    static const ClassTag Tag[];
    // The favourites list refreshes its last row's look with this after an addition.
    static constexpr auto RefreshLastRow = static_cast<CONTROL_ACTION>(25);

    explicit CVerticalListContainer(CWidget* parent);

    bool OnKeyAction(CONTROL_ACTION action) override;
    void OnWidthChanged() override;
    void OnHeightChanged() override;
    void OnWidgetEvent(uint32_t code) override;
    void ApplyAttributes(const LAYOUT_ATTRIBUTE* list) override;
    CWidget* GetContentWidget() override { return listContent; }

    CScrollView* GetScrollView() const { return scrollView; }

protected:
    ~CVerticalListContainer() override = default;

private:
    bool StepFocus(bool up);
    bool Page(bool up);
    bool ToEnd(bool last, bool onlyRefresh);
    void ShowFocused();
    int32_t Margin(double scale) const;

    CScrollView* scrollView = nullptr;
    CWidget* listContent = nullptr;
    CLinearLayout* layout = nullptr;
};
