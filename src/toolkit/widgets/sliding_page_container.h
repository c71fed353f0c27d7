// A page container whose whole frame slides between two positions that its owner sets, and whose keyboard
// navigation always wraps around among its children. Most dialogs and sliding panels are one.
#pragma once

#include "toolkit/widgets/page_container.h"

class CSlidingPageContainer : public CPageContainer {
public:
    explicit CSlidingPageContainer(CWidget* parent);

    void OnWidgetEvent(uint32_t code) override;
    void ApplyAttributes(const LAYOUT_ATTRIBUTE* list) override;
    void OnHeightChanged() override { CFramedPanel::OnHeightChanged(); }

    // Slides from the start to the end position and then rests at the final one.
    void Slide(int32_t fromX, int32_t fromY, int32_t toX, int32_t toY, int32_t finalX, int32_t finalY);
    bool IsSliding() const { return sliding; }

protected:
    ~CSlidingPageContainer() override;

    void OnAnimationProgress(uint32_t id, double progress) override;
    void OnAnimationEnd(uint32_t id) override;

private:
    static constexpr uint32_t SlideId = 2;

    int32_t startX = 0, startY = 0, endX = 0, endY = 0, finalX = 0, finalY = 0;
    Owned<CAnimation> slide;
    bool sliding = false;
    uint32_t timerId = 0;
};
