// A state picture with a text over it that shows the item's value, centred unless placed.
#pragma once

#include "toolkit/text_label.h"
#include "toolkit/widgets/state_image.h"

class CLabeledStateImage : public CStateImage {
public:
    explicit CLabeledStateImage(CWidget* parent);

    void ApplyAttributes(const LAYOUT_ATTRIBUTE* list) override;
    void SetValue(void* data, size_t length) override;
    void SetItemState(ItemState state) override;

    CWidget* LabelWidget() const { return label ? label->GetWidget() : nullptr; }
    WideView GetText() const { return text.View(); }

protected:
    ~CLabeledStateImage() override = default;

private:
    CTextLabel* label = nullptr;
    WideString text;
    int32_t labelX = -1;
    int32_t labelY = -1;
};
