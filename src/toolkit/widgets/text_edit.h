// A one-line entry box for numbers, texts and passwords. It edits a private copy of the text at its end, filters
// characters by the value kind, steps numbers with '+' and '-', checks a confirmed number against its range and
// step, and reports the accepted value through the item callback. A password shows only mask characters.
#pragma once

#include "toolkit/text_label.h"
#include "toolkit/widgets/edit_services.h"
#include "toolkit/widgets/numeric_range.h"
#include "toolkit/widgets/setup_item_widget.h"

class CTextEdit : public CSetupItemWidget {
public:
    // The update utility's password field, which reports its text when confirmed.
    static constexpr uint32_t InternetPasswordClass = 0x1003A;
    static constexpr char16_t MaskCharacter = u'*';

    explicit CTextEdit(CWidget* parent);

    void OnReleaseOutside(const PointerEvent& event) override;
    void OnClick(const PointerEvent& event) override;
    void OnPointerEnter(const PointerEvent& event) override { StatefulPointerEnter(event); }
    void OnPointerLeave(const PointerEvent& event) override { StatefulPointerLeave(event); }
    bool OnKeyAction(CONTROL_ACTION action) override;
    void OnFocusIn() override;
    void OnFocusOut() override;
    void OnWidthChanged() override;
    void OnHeightChanged() override;

    void ApplyAttributes(const LAYOUT_ATTRIBUTE* list) override;
    void SetValueKind(ItemValueKind kind) override;
    void SetValue(void* data, size_t length) override;
    void SetItemState(ItemState state) override { SetItemStateRefreshing(state); }
    CWidget* GetContentWidget() override { return label ? label->GetWidget() : nullptr; }
    void RefreshColors() override;

    WideView GetEditText() const { return {edit.data(), length}; }
    WideView GetCommittedText() const { return committed.View(); }
    WideView GetShownText() const { return ViewOf(label ? label->text : nullptr); }
    uint16_t GetMaximumWidth() const { return maximumWidth; }
    bool IsModified() const { return modified; }

protected:
    ~CTextEdit() override;

private:
    bool IsPassword() const { return GetValueKind() == ItemValueKind::ITEM_VALUE_PASSWORD; }
    bool IsText() const { return GetValueKind() == ItemValueKind::ITEM_VALUE_TEXT; }
    bool IsNumber() const { return IsNumericKind(GetValueKind()); }
    // The update utility's password field hands its text on; a setup password field keeps none of it.
    bool ReportsTypedText() const;
    NumericFormat Format() const { return range ? range->display : NumericFormat::SignedDecimal; }

    bool Confirm();
    bool ConfirmNumber();
    void ShowInputError();
    bool Step(bool up);
    bool TypeCharacter(CONTROL_ACTION action, char16_t character, bool asStep);
    void ResetToCommitted();
    void ShowEdit();
    void EndEdit();
    void Terminate();
    std::optional<uint64_t> EditValue() const;

    WideString committed;
    Vector<char16_t> edit; // maximum width + 1 characters
    Vector<char16_t> mask;
    uint16_t length = 0;
    uint16_t minimumWidth = 0;
    uint16_t maximumWidth = 0;
    std::optional<NumericRange> range;
    CTextLabel* label = nullptr;
    bool immediate = false;
    bool modified = false;
    bool confirming = false;
};
