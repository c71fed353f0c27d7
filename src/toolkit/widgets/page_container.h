// The items of one page, or of one panel of a page, as children of the frame. Navigation events from the items
// move the focus among them, in one of eight modes; the page plays its slide-in or fade-out transition and reports
// page timer ticks to its item callback.
#pragma once

#include "toolkit/animation.h"
#include "toolkit/timer_manager.h"
#include "toolkit/widgets/setup_item_widget.h"

// 0 while a page transition or an open list holds the page still; queued page actions wait for 1.
extern uint8_t TransitionIdle;

// How a page container moves the focus among its children.
enum class NavigationMode : int32_t {
    Wrap = 0,         // up, down, left, right; wraps around
    PassEnds = 1,     // passes an event up at the first and last child
    Horizontal = 2,   // left, right and tab only, without wrapping
    UpDropped = 3,    // down passed up, up dropped; wraps
    DownDropped = 4,  // up passed up, down dropped; wraps
    VerticalUp = 5,   // up and down passed up; wraps
    VerticalNone = 6, // up and down dropped; never passes an event up
    PassAll = 7,      // every event passed up
};

class CPageContainer : public CSetupItemWidget, protected CTimerCallback {
public:
    static const ClassTag Tag[];

    explicit CPageContainer(CWidget* parent);

    bool OnKeyAction(CONTROL_ACTION action) override;
    void OnTimer(uint32_t id) override;
    void OnWidgetEvent(uint32_t code) override;
    void ApplyAttributes(const LAYOUT_ATTRIBUTE* list) override;
    CWidget* GetContentWidget() override { return GetWidget(); }

    // Slides the page in from its own width to the right, or fades it out when the fade flag is set.
    void PlaySlideIn();
    void SetFade(bool on) { fade = on; }
    // Ends a running transition at once, as if it had played to its end.
    void FinishTransition();
    bool IsInTransition() const { return transition && transition->running; }
    // Ends every page transition that is running, each as if it had played to its end.
    static void FinishRunningTransitions();
    NavigationMode GetNavigationMode() const { return navigationMode; }

protected:
    ~CPageContainer() override;

    void OnAnimationProgress(uint32_t id, double progress) override;
    void OnAnimationEnd(uint32_t id) override;
    void OnTimerExpired() override;

    // The focus walks over the container's own children, from its default-focus child.
    bool WalkBackward(bool wrap) { return WalkFocus(GetWidget(), DefaultFocusChild(), true, wrap); }
    bool WalkForward(bool wrap) { return WalkFocus(GetWidget(), DefaultFocusChild(), false, wrap); }
    CWidget* DefaultFocusChild() const { return GetWidget() ? GetWidget()->GetDefaultFocus() : nullptr; }
    void KillPageTimer(uint32_t& id);
    uint32_t StartPageTimer(const LAYOUT_ATTRIBUTE& node);

    static constexpr uint32_t TransitionId = 1;
    Owned<CAnimation> transition;

private:
    void FireTimerEvent();

    int32_t slideStartX = 0, slideStartY = 0, slideEndX = 0, slideEndY = 0;
    int32_t homeX = 0, homeY = 0;
    int32_t fixedHomeX = -1, fixedHomeY = -1;
    NavigationMode navigationMode = NavigationMode::PassEnds;
    uint32_t timerId = 0;
    bool fade = false;
    // A key that this container passed to an ancestor's handler; an End walk must not re-enter it.
    bool offeringEnd = false;

    // The containers whose transition runs, so that a press can bring them to rest first.
    void ListRunning();
    void UnlistRunning();
    static inline CPageContainer* firstRunning = nullptr;
    CPageContainer* nextRunning = nullptr;
    CPageContainer* previousRunning = nullptr;
    bool listedRunning = false;
};
