// An on/off switch for check boxes and the front end's two-state items: a track that shows the state's picture
// and two side labels. A click on the half that shows the other state, or Enter, asks the item callback for the
// other value; the switch itself changes only when the front end sets its value again.
#pragma once

#include "toolkit/text_label.h"
#include "toolkit/widgets/click_callback_holder.h"
#include "toolkit/widgets/setup_item_widget.h"

class CToggleSwitch : public CSetupItemWidget {
public:
    enum class SideLabels : uint32_t { None = 0, OnOff = 1, PwmDc = 2 };

    explicit CToggleSwitch(CWidget* parent);

    void Paint(gfx::Canvas& canvas) override;
    void OnClick(const PointerEvent& event) override;
    void OnPointerEnter(const PointerEvent& event) override;
    void OnPointerLeave(const PointerEvent& event) override;
    bool OnKeyAction(CONTROL_ACTION action) override;
    void OnFocusIn() override;
    void OnFocusOut() override;
    void OnXChanged() override;
    void OnYChanged() override;
    void OnWidthChanged() override;
    void OnHeightChanged() override;

    void Activate() override;
    void ApplyAttributes(const LAYOUT_ATTRIBUTE* list) override;
    void SetValue(void* data, size_t length) override;
    void SetItemState(ItemState state) override;
    CWidget* GetContentWidget() override { return track; }
    void RefreshColors() override;

    bool IsOn() const { return on; }
    CWidget* GetTrack() const { return track; }

protected:
    ~CToggleSwitch() override;

private:
    // Slot pairs: the on picture, then the off picture of each state.
    enum Slot : uint8_t {
        NormalOn,
        FocusedOn,
        NormalOff,
        FocusedOff,
        DisabledOn,
        DisabledOff,
        HoveredOn,
        HoveredOff,
        HoveredFocusedOn,
        HoveredFocusedOff,
        SlotCount
    };

    static void FireToggle(void* owner, uint32_t index);
    bool ShowPair(Slot onSlot, Slot offSlot);
    bool HasAnyImage() const;
    void MakeSideTexts(bool fromAttributes);
    CWidget* SideWidget(size_t side) const;

    SideLabels sideLabels = SideLabels::OnOff;
    CTextLabel* side[2] = {};
    WideString sideText[2];
    CWidget* track = nullptr;
    ItemImage images[SlotCount];
    bool hoverImages = false;
    bool disabledImages = false;
    bool on = false;
    CClickCallbackHolder* holder = nullptr;
};
