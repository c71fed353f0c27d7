// The closed one-of box: the chosen option's text and a button that opens a list below (or above) it. Choosing a
// row closes the list and reports the choice; '+' and '-' change the choice without opening it. A board may make
// it show a fixed status text instead (see option_tags.h).
#pragma once

#include "toolkit/widgets/option_list.h"
#include "toolkit/widgets/text_button.h"

class COptionSelector : public CSetupItemWidget {
public:
    explicit COptionSelector(CWidget* parent);

    void Paint(gfx::Canvas& canvas) override;
    void OnReleaseOutside(const PointerEvent& event) override;
    void OnClick(const PointerEvent& event) override;
    void OnPointerEnter(const PointerEvent& event) override { StatefulPointerEnter(event); }
    void OnPointerLeave(const PointerEvent& event) override { StatefulPointerLeave(event); }
    bool OnKeyAction(CONTROL_ACTION action) override;
    void OnFocusIn() override;
    void OnFocusOut() override;
    void OnWidthChanged() override;
    void OnHeightChanged() override;
    // Widget events stop here.
    void OnWidgetEvent(uint32_t) override {}

    void ApplyAttributes(const LAYOUT_ATTRIBUTE* list) override;
    void SetValueKind(ItemValueKind kind) override;
    void SetLayoutKind(LayoutKind kind) override;
    void SetValue(void* data, size_t length) override;
    void SetItemState(ItemState state) override;
    void SetLayoutData(void* data) override;
    CWidget* GetContentWidget() override { return LabelWidget(); }
    void RefreshColors() override;

    void OpenList();
    void CloseList();
    bool IsListOpen() const { return listOpen; }
    bool IsStatusMode() const { return statusMode; }
    COptionList* GetList() const { return list; }
    CTextButton* GetButton() const { return button; }
    CWidget* LabelWidget() const { return label ? label->GetWidget() : nullptr; }
    WideView GetText() const { return text.View(); }

protected:
    ~COptionSelector() override;

private:
    static void OnButtonEvent(uint64_t userData, uint32_t* event, void* data);
    static void OnListEvent(uint64_t userData, uint32_t* event, void* data);
    void LayOut();
    const OPTION_ARRAY* Options() const
    {
        return static_cast<const OPTION_ARRAY*>(list ? list->GetLayoutData() : nullptr);
    }

    CTextLabel* label = nullptr;
    CTextButton* button = nullptr;
    COptionList* list = nullptr;
    WideString text;
    bool listOpen = false;
    bool statusMode = false;
    bool openUpward = true;
    uint32_t savedText[4] = {}; // normal, focused, disabled, hovered
};
