// One row of an option list: a static text that reports its activation to the list through a holder. The
// stand-alone clickable row reports to its own item callback instead.
#pragma once

#include "toolkit/widgets/click_callback_holder.h"
#include "toolkit/widgets/focus_mark.h"
#include "toolkit/widgets/static_text.h"

class COptionRow : public CStaticText {
public:
    COptionRow(CWidget* parent, int32_t width);

    void OnClick(const PointerEvent&) override { Activate(); }
    void OnFocusIn() override;
    void Activate() override;
    void ApplyAttributes(const LAYOUT_ATTRIBUTE* list) override;

    // Takes a reference to the holder.
    void SetClickHolder(CClickCallbackHolder* holder, uint32_t index);
    uint32_t GetRowIndex() const { return rowIndex; }
    void SetRowIndex(uint32_t index) { rowIndex = index; }
    void ShowText(WideView text);
    void RefreshColors() override;

protected:
    ~COptionRow() override;

    CClickCallbackHolder* holder = nullptr;
    uint32_t rowIndex = 0;

private:
    void ShowFocusMark();

    CFocusMark mark;
};

class CClickableOptionRow : public COptionRow {
public:
    explicit CClickableOptionRow(CWidget* parent);

    bool OnKeyAction(CONTROL_ACTION action) override;
    void OnFocusIn() override;

protected:
    ~CClickableOptionRow() override = default;

private:
    static void Confirm(void* owner, uint32_t index);
};
