// A round dial: minor and major ticks along an arc, numbers at the major ticks for the range 0 to 900, two
// needle pictures turned to the value and a label that shows it.
#pragma once

#include "toolkit/text_label.h"
#include "toolkit/widgets/setup_item_widget.h"

class CTickScale : public CSetupItemWidget {
public:
    static constexpr double RangeMaximum = 900.0;

    explicit CTickScale(CWidget* parent);

    void Paint(gfx::Canvas& canvas) override;
    void OnWidthChanged() override;
    void OnHeightChanged() override;
    void ApplyAttributes(const LAYOUT_ATTRIBUTE* list) override;
    void SetValue(void* data, size_t length) override;
    void SetItemState(ItemState state) override;
    void SetLayoutData(void* data) override;
    CWidget* GetContentWidget() override { return GetWidget(); }

    int32_t GetNeedleAngle() const { return needle ? needle->GetRotation() : 0; }
    WideView GetText() const { return text.View(); }
    // The numbers the major ticks carry, from the start angle on; the first carries none.
    static size_t TickNumbers(int32_t startAngle, int32_t endAngle, uint32_t* numbers, size_t room);

protected:
    ~CTickScale() override = default;

private:
    CWidget* needle = nullptr;
    CWidget* secondNeedle = nullptr;
    CTextLabel* label = nullptr;
    WideString text;
    int32_t startAngle = 0;
    int32_t endAngle = 0;
    NumericFormat display = NumericFormat::SignedDecimal;
};
