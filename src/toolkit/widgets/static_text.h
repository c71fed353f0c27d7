// One text, shown by a label: page texts and the prompt, help and value texts of controls that are not edited in
// place. A click reports event 32, which the front end answers by moving on to the next item.
#pragma once

#include "toolkit/text_label.h"
#include "toolkit/widgets/setup_item_widget.h"

class CStaticText : public CSetupItemWidget {
public:
    explicit CStaticText(CWidget* parent);

    void OnClick(const PointerEvent& event) override;
    void OnPointerEnter(const PointerEvent& event) override { StatefulPointerEnter(event); }
    void OnPointerLeave(const PointerEvent& event) override { StatefulPointerLeave(event); }
    void OnFocusIn() override;
    void OnFocusOut() override;
    void OnWidthChanged() override;
    void OnHeightChanged() override;

    void ApplyAttributes(const LAYOUT_ATTRIBUTE* list) override;
    void SetValue(void* data, size_t length) override;
    void SetItemState(ItemState state) override { SetItemStateRefreshing(state); }
    CWidget* GetContentWidget() override { return LabelWidget(); }
    void RefreshColors() override;

    CTextLabel* GetLabel() const { return label; }
    CWidget* LabelWidget() const { return label ? label->GetWidget() : nullptr; }
    WideView GetText() const { return text.View(); }

protected:
    ~CStaticText() override = default;

    // Shows a text that the caller made; the label shows the item's own copy.
    void ShowText(WideString newText);

private:
    WideString text;
    CTextLabel* label = nullptr;
    uint16_t fixedHeight = 0;
};
