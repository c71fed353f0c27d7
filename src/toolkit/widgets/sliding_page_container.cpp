/*
 * Slides the container's whole frame in a timed, eased move and walks the focus among its
 * children. Slide stores the two ends and the resting place, then starts the animation, whose
 * progress calls move the frame until its end call puts it at rest. The page timer from the layout
 * list is independent of the slide; its id is kept so that a later list or the destructor can kill
 * it.
 */
#include "toolkit/widgets/sliding_page_container.h"

namespace {

constexpr uint32_t SlideMs = 400;

} // namespace

CSlidingPageContainer::CSlidingPageContainer(CWidget* parent) : CPageContainer{parent}
{
    slide.reset(new CAnimation(SlideMs, EaseInCubic, this, SlideId));
}

CSlidingPageContainer::~CSlidingPageContainer()
{
    // The animation was given this object to report to, so it goes while the object is still
    // whole.
    slide.reset();
    KillPageTimer(timerId);
}

void CSlidingPageContainer::ApplyAttributes(const LAYOUT_ATTRIBUTE* list)
{
    CPageContainer::ApplyAttributes(list);
    // A second timer on the same object; the earlier one of a previous list goes first.
    if (const LAYOUT_ATTRIBUTE* node = FindAttribute(list, LayoutAttr::LAYOUT_ATTR_PAGE_TIMER)) {
        KillPageTimer(timerId);
        timerId = StartPageTimer(*node);
    }
}

void CSlidingPageContainer::Slide(int32_t fromX, int32_t fromY, int32_t toX, int32_t toY, int32_t restX, int32_t restY)
{
    startX = fromX;
    startY = fromY;
    endX = toX;
    endY = toY;
    finalX = restX;
    finalY = restY;
    sliding = true;
    // With no animation object the slide ends at once: the frame goes to its resting place and
    // sliding is cleared again.
    if (slide)
        slide->Start();
    else
        OnAnimationEnd(SlideId);
}

void CSlidingPageContainer::OnAnimationProgress(uint32_t id, double progress)
{
    if (id != SlideId) {
        CPageContainer::OnAnimationProgress(id, progress);
        return;
    }
    if (CWidget* frame = GetWidget()) {
        // Linear between the ends: from 300 to 100, a progress of 0.25 gives -200 * 0.25 + 300 =
        // 250.
        frame->SetX(static_cast<int32_t>((endX - startX) * progress + startX));
        frame->SetY(static_cast<int32_t>((endY - startY) * progress + startY));
    }
}

void CSlidingPageContainer::OnAnimationEnd(uint32_t id)
{
    if (id != SlideId) {
        CPageContainer::OnAnimationEnd(id);
        return;
    }
    if (CWidget* frame = GetWidget()) {
        // The resting place may differ from the end of the slide, so the frame can jump here.
        frame->SetX(finalX);
        frame->SetY(finalY);
    }
    sliding = false;
}

void CSlidingPageContainer::OnWidgetEvent(uint32_t code)
{
    CWidget* frame = GetWidget();
    if (!frame)
        return;
    ItemKeepAlive keep{this};
    switch (code) {
    case WIDGET_EVENT_LEFT:
    case WIDGET_EVENT_UP:
        if (frame->GetDefaultFocus())
            WalkBackward(true);
        return;
    case WIDGET_EVENT_RIGHT:
    case WIDGET_EVENT_DOWN:
    case WIDGET_EVENT_TAB:
        if (frame->GetDefaultFocus())
            WalkForward(true);
        return;
    case WIDGET_EVENT_FOCUS_IN:
        TakeFocusIn(true);
        return;
    default:
        return;
    }
}
