// A scrolling list of option rows built from an option array, with keyboard navigation that keeps the focused row
// in view. A chosen row reports event 9 with its index; escape reports 13.
#pragma once

#include "toolkit/widgets/linear_layout.h"
#include "toolkit/widgets/option_row.h"
#include "toolkit/widgets/scroll_view.h"
#include "toolkit/widgets/setup_item_widget.h"

class COptionList : public CSetupItemWidget {
public:
    static constexpr uint16_t MostVisibleRows = 10;

    explicit COptionList(CWidget* parent);

    void OnReleaseOutside(const PointerEvent& event) override;
    void OnClick(const PointerEvent&) override {}
    bool OnKeyAction(CONTROL_ACTION action) override;
    void OnFocusIn() override;
    void OnFocusOut() override;
    void OnXChanged() override;
    void OnYChanged() override;
    void OnWidthChanged() override;
    void OnHeightChanged() override;

    void ApplyAttributes(const LAYOUT_ATTRIBUTE* list) override;
    void SetValue(void* data, size_t length) override;
    void SetLayoutData(void* data) override;
    CWidget* GetContentWidget() override { return rows; }

    uint16_t GetSelectedIndex() const { return selectedIndex; }
    uint16_t GetFocusedIndex() const { return focusedIndex; }
    void SetFocusedIndex(uint16_t index) { focusedIndex = index; }
    uint32_t GetOptionCount() const { return optionCount; }
    bool HasStatusTag() const { return statusTag; }
    COptionRow* RowAt(size_t index) const { return index < rowTable.size() ? rowTable[index] : nullptr; }
    CWidget* GetRowsWidget() const { return rows; }
    // Focus look off the row at the focused index and onto the one at the selected index.
    void FocusSelectedRow();

    // The codes that a selector hands to its list: the list's and the rows' colours.
    void ApplyListColours(const LAYOUT_ATTRIBUTE* list);
    // A selector's font for the rows, in place of the list's own.
    void SetRowFont(const EFI_GUID* guid, uint32_t size);

    StateColours rowTextColours;
    StateColours rowBackgroundColours;

protected:
    ~COptionList() override;

private:
    static void OnRowChosen(void* owner, uint32_t index);
    void MoveFocus(int32_t to);
    void ShowRow(size_t index, bool atTop);
    COptionRow* MakeRow(size_t index);
    void StyleNewRow(COptionRow& row, size_t index);

    uint16_t selectedIndex = 0;
    uint16_t focusedIndex = 0;
    uint16_t visibleRows = MostVisibleRows;
    uint32_t optionCount = 0;
    bool statusTag = false;
    uint32_t rowFontSize = 0;
    bool hasRowFont = false;
    EFI_GUID rowFont{};
    bool reportOutsideRelease = false;
    CWidget* rows = nullptr;
    CScrollView* scrollView = nullptr;
    Vector<COptionRow*> rowTable;
    CClickCallbackHolder* holder = nullptr;
};
