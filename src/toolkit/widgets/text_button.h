// A focusable button with a text and an optional icon: tabs, menu entries, fan entries, and the buttons that the
// date, time and option editors embed. Activation reports event 9; with hover events it also reports 28 and 29.
#pragma once

#include "toolkit/text_label.h"
#include "toolkit/widgets/click_callback_holder.h"
#include "toolkit/widgets/setup_item_widget.h"

enum class IconLayout : uint8_t { TextOnly = 0, IconLeft = 1, IconRight = 2, IconAbove = 3 };

class CTextButton : public CSetupItemWidget {
public:
    explicit CTextButton(CWidget* parent);

    void OnClick(const PointerEvent& event) override;
    void OnPointerEnter(const PointerEvent& event) override;
    void OnPointerLeave(const PointerEvent& event) override;
    bool OnKeyAction(CONTROL_ACTION action) override;
    void OnFocusIn() override;
    void OnFocusOut() override;
    void OnWidthChanged() override;
    void OnHeightChanged() override;
    void UpdateSelected() override;

    void Activate() override;
    void ApplyAttributes(const LAYOUT_ATTRIBUTE* list) override;
    void SetValue(void* data, size_t length) override;
    void SetItemState(ItemState state) override { SetItemStateRefreshing(state); }
    CWidget* GetContentWidget() override { return textBox; }
    void RefreshColors() override;

    void SetText(WideView text);
    // From now on a text too wide for the button's fixed text box goes on one line of the box's width and ends with
    // an ellipsis where it is cut; a text that fits is shown as before. A text whose end is kept is cut in its middle
    // instead, and ends as far from the box's right edge as it starts from its left.
    void CutLongText(bool keepEnd = false);
    void SetHoverImage(ByteSpan bytes, uint16_t imageId);
    void SetFocusImage(ByteSpan bytes, uint16_t imageId);

    CTextLabel* GetLabel() const { return label; }
    CWidget* LabelWidget() const { return label ? label->GetWidget() : nullptr; }
    CWidget* GetTextBox() const { return textBox; }
    CWidget* GetIconWidget() const { return icon; }
    WideView GetText() const { return text.View(); }

protected:
    ~CTextButton() override;

private:
    static void FireClick(void* owner, uint32_t index);
    void LayOutText(bool fromValue);
    bool HasIcon() const;
    void ReportHover(uint32_t event, uint32_t value);
    void FitLabelToTextBox();

    WideString text;
    CTextLabel* label = nullptr;
    CWidget* textBox = nullptr;
    CWidget* icon = nullptr;
    IconLayout iconLayout = IconLayout::TextOnly;
    int32_t textWidth = 200;
    bool activateOnFocus = false;
    uint32_t focusedLabelBackground = 0;
    uint32_t plainLabelBackground = 0;
    uint8_t textBoxAlpha = 255;
    bool fireWhenDisabled = false;
    bool hoverEvents = false;
    bool cutsLongText = false;
    bool keepsEnd = false;
    bool hasImage[static_cast<size_t>(VisualState::Count)] = {};
    CClickCallbackHolder* clickHolder = nullptr;
};
