// One node of an expandable tree inside a vertical list: a row of 23 pixels with a text, an expand icon at its
// left and a hover icon at its right, and its child nodes under it. The arrows walk the visible rows in display
// order across the nesting, and the list scrolls so that the focused row stays in view.
#pragma once

#include "toolkit/text_label.h"
#include "toolkit/widgets/setup_item_widget.h"
#include "toolkit/widgets/tree_layout.h"

class CTreeNodeContainer : public CSetupItemWidget {
public:
    static const ClassTag Tag[];
    static constexpr int32_t RowHeight = 23;
    // Clicks up to here toggle the node.
    static constexpr int32_t ToggleZone = 20;

    explicit CTreeNodeContainer(CWidget* parent);

    void Paint(gfx::Canvas& canvas) override;
    void OnClick(const PointerEvent& event) override;
    void OnPointerEnter(const PointerEvent& event) override;
    void OnPointerLeave(const PointerEvent& event) override;
    bool OnKeyAction(CONTROL_ACTION action) override;
    void OnFocusIn() override;
    void OnFocusOut() override;
    void OnWidthChanged() override;
    void OnHeightChanged() override;
    void OnWidgetEvent(uint32_t code) override;
    void ApplyAttributes(const LAYOUT_ATTRIBUTE* list) override;
    void SetValue(void* data, size_t length) override;
    void SetItemState(ItemState state) override;
    CWidget* GetContentWidget() override { return rows; }

    void Expand();
    void Collapse();
    bool IsExpanded() const { return expanded; }
    bool IsExcluded() const { return excluded; }
    WideView GetText() const { return text.View(); }

    static CTreeNodeContainer* NodeOf(const CWidget* widget);
    CSetupItemWidget* FindEnclosingList() const;
    CTreeNodeContainer* FindEnclosingTreeNode() const;
    CWidget* FindPreviousRow(bool fromItself) const;
    CWidget* FindNextRow(bool childrenFirst) const;

protected:
    ~CTreeNodeContainer() override = default;

private:
    void FireConfirm();
    void Show(bool on);
    bool HasChildRows() const;
    void ScrollIntoView();
    bool Page(bool up);

    CWidget* rows = nullptr;
    CTreeLayout* layout = nullptr;
    int32_t appliedHeight = -1;
    WideString text;
    CTextLabel* label = nullptr;
    bool expandable = false;
    bool expanded = false;
    uint16_t collapsedIcon = 0, expandedIcon = 0, hoverIcon = 0, hotHoverIcon = 0;
    bool excluded = false;
    bool iconHot = false;
};
