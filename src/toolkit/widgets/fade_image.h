// A picture that gives way to a new one in 400 ms: the new picture slides in over the old one while the old one
// fades, or, in wipe mode, grows over it from the left.
#pragma once

#include "toolkit/widgets/setup_item_widget.h"

class CFadeImage : public CSetupItemWidget {
public:
    explicit CFadeImage(CWidget* parent);

    void OnClick(const PointerEvent& event) override;
    void OnPointerEnter(const PointerEvent& event) override { StatefulPointerEnter(event); }
    void OnPointerLeave(const PointerEvent& event) override { StatefulPointerLeave(event); }
    void OnWidthChanged() override;
    void OnHeightChanged() override;
    void ApplyAttributes(const LAYOUT_ATTRIBUTE* list) override;
    void SetItemState(ItemState state) override { SetItemStateRefreshing(state); }
    CWidget* GetContentWidget() override { return GetWidget(); }
    void RefreshColors() override;

    // The incoming picture, on the front view; the caller puts the outgoing one on the back view first.
    void SetImageId(uint16_t id);
    void StartTransition();
    void SetWipe(bool on) { wipe = on; }
    CWidget* GetFrontView() const { return front; }
    CWidget* GetBackView() const { return back; }

protected:
    ~CFadeImage() override;

    void OnAnimationProgress(uint32_t id, double progress) override;
    void OnAnimationEnd(uint32_t id) override;

private:
    static constexpr uint32_t TransitionId = 1;

    CWidget* front = nullptr;
    CWidget* back = nullptr;
    Owned<CAnimation> transition;
    uint8_t alphaFrom = 0, alphaTo = 255;
    bool animating = false;
    int32_t startX = 0, startY = 0, endX = 0, endY = 0, homeX = 0, homeY = 0;
    int32_t fullWidth = 0, fullHeight = 0;
    bool wipe = false;
};
