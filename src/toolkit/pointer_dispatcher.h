// Turns the loop's pointer reports into widget events: hit tests the tree under the pointer, keeps the hovered and
// the pressed widget, and sends hover, leave, press, drag, release and click, moving the focus to what is clicked.
#pragma once

#include "common/vector.h"
#include "toolkit/pointer_listener.h"

class CFocusManager;
class CWidget;

class CPointerDispatcher : public PoolObject, public CPointerListener {
public:
    // A release this far from the press, in either direction, is no click.
    static constexpr int32_t ClickSlop = 20;

    static CPointerDispatcher* GetInstance();
    // Drops every pointer to a widget that is being destroyed, here and in the focus manager.
    static void ForgetWidget(const CWidget* widget);
    // Runs before a press is hit tested: what moves under the pointer (a page sliding in) comes to rest first, so
    // that the press lands where the user saw the page going.
    static inline void (*settleBeforePress)() = nullptr;

    void OnPointerMove(int32_t x, int32_t y, uint32_t flags) override;
    void OnPrimaryPress(int32_t x, int32_t y, uint32_t flags) override;
    void OnPrimaryRelease(int32_t x, int32_t y, uint32_t flags) override;
    void OnSecondaryPress(int32_t x, int32_t y, uint32_t flags) override;
    void OnSecondaryRelease(int32_t x, int32_t y, uint32_t flags) override;
    void OnThirdButton(int32_t x, int32_t y, uint32_t flags) override;
    void ClearHover() override { hovered = nullptr; }

    // The root that was replaced, for the one who put the page layer in its place.
    Vector<CWidget*> savedRoots;
    CWidget* root = nullptr;
    CWidget* pressed = nullptr;
    bool suspended = false;
    int32_t listenerIndex = -1;
    CWidget* hovered = nullptr;
    int32_t pressX = -1;
    int32_t pressY = -1;
    CFocusManager* focusManager = nullptr;

private:
    CPointerDispatcher() = default;
};
