// A bar of items over a picture that slides in from the right when the pointer reaches its top-right corner, and
// out again when the pointer leaves it to the left. Its items take the focus only while it is out.
#pragma once

#include "toolkit/widgets/linear_layout.h"
#include "toolkit/widgets/setup_item_widget.h"

class CSlidingBar : public CSetupItemWidget {
public:
    // The corner that the pointer touches to bring the bar in.
    static constexpr int32_t CornerSize = 20;

    explicit CSlidingBar(CWidget* parent);

    void OnPointerEnter(const PointerEvent& event) override;
    void OnPointerLeave(const PointerEvent& event) override;
    bool OnKeyAction(CONTROL_ACTION action) override;
    void OnWidthChanged() override;
    void OnHeightChanged() override;
    void OnWidgetEvent(uint32_t code) override;
    void ApplyAttributes(const LAYOUT_ATTRIBUTE* list) override;
    CWidget* GetContentWidget() override { return items; }

    bool IsShown() const { return shown; }
    bool IsAnimating() const { return animating; }

protected:
    ~CSlidingBar() override;

    void OnAnimationProgress(uint32_t id, double progress) override;
    void OnAnimationEnd(uint32_t id) override;

private:
    static constexpr uint32_t SlideId = 1;
    void Slide(bool in);
    void RegisterItems(bool enabled);

    CWidget* items = nullptr;
    CLinearLayout* layout = nullptr;
    Owned<CAnimation> slide;
    bool slidingIn = false;
    bool animating = false;
    int32_t startX = 0, startY = 0, endX = 0, endY = 0, homeX = 0, homeY = 0;
    bool shown = false;
    bool firstSlide = true;
};
