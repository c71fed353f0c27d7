// What the date and the time editors share. Closed, the editor shows its value as one line; Enter opens a popup in
// the same frame with three spinner columns and "Set" and "Cancel". The popup edits a copy: "Set" writes it into
// the value and reports it, "Cancel", Escape or a click elsewhere close it without a change.
#pragma once

#include "toolkit/text_label.h"
#include "toolkit/widgets/pack_layout.h"
#include "toolkit/widgets/text_button.h"

class CDateTimeEditor : public CSetupItemWidget {
public:
    // What event 23 carries when the popup opens and closes.
    static constexpr uint32_t PopupOpened = 3001;
    static constexpr uint32_t PopupClosed = 3002;
    static constexpr size_t FieldCount = 3;

    explicit CDateTimeEditor(CWidget* parent);

    void OnReleaseOutside(const PointerEvent& event) override;
    bool OnKeyAction(CONTROL_ACTION action) override;
    void OnFocusIn() override;
    void OnFocusOut() override;
    void OnWidthChanged() override;
    void OnHeightChanged() override;
    void ApplyAttributes(const LAYOUT_ATTRIBUTE* list) override;
    void SetValue(void* data, size_t length) override;
    void SetItemState(ItemState state) override;
    // Layout data is the front end's to keep.
    void SetLayoutData(void* data) override;
    CWidget* GetContentWidget() override { return title ? title->GetWidget() : nullptr; }
    void RefreshColors() override;

    bool IsPopupOpen() const { return popupOpen; }
    uint32_t Field(size_t index) const { return fields[index]; }
    WideView FieldText(size_t index) const { return fieldTexts[index].View(); }
    size_t SelectedField() const;
    WideView GetTitle() const { return titleText.View(); }
    CTextButton* GetSetButton() const { return setButton; }
    CTextButton* GetCancelButton() const { return cancelButton; }
    CTextButton* GetSpinner(size_t field, bool up) const { return spinners[up ? field : field + FieldCount]; }

protected:
    ~CDateTimeEditor() override;

    // The class's fields: read from and written to the value, stepped, and shown.
    virtual void ReadFields(const EFI_TIME& time) = 0;
    virtual void WriteFields(EFI_TIME& time) const = 0;
    virtual void StepField(size_t index, bool up) = 0;
    virtual const char16_t* FieldFormat(size_t index) const = 0;

    uint32_t fields[FieldCount] = {};

private:
    static void OnSpinner(uint64_t userData, uint32_t* event, void* data);
    static void OnSet(uint64_t userData, uint32_t* event, void* data);
    static void OnCancel(uint64_t userData, uint32_t* event, void* data);
    void OpenPopup();
    void ClosePopup();
    void Set();
    void ShowField(size_t index);
    void SelectField(size_t index);
    bool IsPopupPart(const CWidget* widget) const;
    CWidget* FieldWidget(size_t index) const;

    CTextLabel* title = nullptr;
    WideString titleText;
    bool popupOpen = false;
    CWidget* popup = nullptr;
    CPackLayout* layout = nullptr;
    int32_t lastPopupHeight = -1;
    CTextButton* spinners[2 * FieldCount] = {};
    CTextButton* setButton = nullptr;
    CTextButton* cancelButton = nullptr;
    CTextLabel* fieldLabels[FieldCount] = {};
    WideString fieldTexts[FieldCount];
    CWidget* focusRun[FieldCount] = {};
    // What each spinner's callback gets as its user data: the editor and the spinner's place.
    struct SpinnerTag {
        CDateTimeEditor* editor;
        size_t index;
    } spinnerTags[2 * FieldCount] = {};
    WideString setText, cancelText;
};
