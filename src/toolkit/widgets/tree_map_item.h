// A row of the setup tree map: a text with an optional icon, and a small marker at its right end shown while the
// pointer is over it. Releasing the pointer on the row or F4 asks the page to open the entry (3); a click on the
// marker or Delete asks it to remove the entry (0).
#pragma once

#include "toolkit/text_label.h"
#include "toolkit/widgets/click_callback_holder.h"
#include "toolkit/widgets/focus_mark.h"
#include "toolkit/widgets/setup_item_widget.h"

class CTreeMapItem : public CSetupItemWidget {
public:
    static constexpr uint32_t OpenEntry = 3;
    static constexpr uint32_t RemoveEntry = 0;
    // The right end that belongs to the marker.
    static constexpr int32_t MarkerEnd = 23;

    explicit CTreeMapItem(CWidget* parent);

    void OnClick(const PointerEvent& event) override;
    void OnRelease(const PointerEvent& event) override;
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

    WideView GetText() const { return text.View(); }
    CWidget* GetMarker() const { return marker; }
    bool IsMarkerHot() const { return markerHot; }

protected:
    ~CTreeMapItem() override;

private:
    static void FireFromHolder(void* owner, uint32_t index);
    void Report(uint32_t value);
    bool InMarkerEnd(const PointerEvent& event) const;

    WideString text;
    CTextLabel* label = nullptr;
    CWidget* textBox = nullptr;
    CWidget* icon = nullptr;
    CWidget* marker = nullptr;
    uint8_t style = 0;
    int32_t textWidth = 200;
    uint32_t focusedLabelBackground = 0;
    uint32_t labelBackground = 0;
    uint8_t textBoxAlpha = 255;
    uint16_t markerImage = 0;
    uint16_t hotMarkerImage = 0;
    bool markerHot = false;
    CFocusMark focusMark;
    CClickCallbackHolder* holder = nullptr;
};
