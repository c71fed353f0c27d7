// A box with an inner bar whose width shows a value as a whole percentage of a maximum.
#pragma once

#include "toolkit/widgets/setup_item_widget.h"

class CProgressBar : public CSetupItemWidget {
public:
    explicit CProgressBar(CWidget* parent);

    void OnWidthChanged() override;
    void OnHeightChanged() override;
    void ApplyAttributes(const LAYOUT_ATTRIBUTE* list) override;
    // The value is the data's first 32-bit word; the second argument is the maximum, 0 meaning 100.
    void SetValue(void* data, size_t maximum) override;
    void SetItemState(ItemState state) override;
    CWidget* GetContentWidget() override { return GetWidget(); }

    uint32_t GetPercent() const { return percent; }
    CWidget* GetBar() const { return bar; }

protected:
    ~CProgressBar() override = default;

private:
    CWidget* bar = nullptr;
    uint32_t percent = 0;
};

// Whole percent of the maximum, at most 100; no step of it wraps.
uint32_t ProgressPercent(uint32_t value, uint32_t maximum);
