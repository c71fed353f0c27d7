// What the flow and reorder layouts share: their children can be dragged, and a dragged child that passes a
// neighbour's midpoint swaps places with it. The checks run as deferred calls on each child's moves; the rest slot
// is where the dragged child settles when it is let go.
#pragma once

#include "toolkit/layout_manager.h"
#include "toolkit/widget.h"

class CDragSwapLayout : public CLayoutManager {
public:
    void OnChildAdded(CWidget* container, CWidget* child) override;
    void OnChildRemoved(CWidget* container, CWidget* child) override;

    // The checks that a child's moves post.
    void TrackDragged();
    virtual void CheckHorizontal() = 0;
    virtual void CheckVertical() = 0;

    // Puts the dragged child in its slot: the neighbour's old place after a swap, else its rest slot.
    void Settle();
    CWidget* GetDragged() const { return dragged; }
    uint32_t ChildCount() const { return childCount; }

protected:
    ~CDragSwapLayout() override = default;

    // Keeps the dragged child's start between the two limits; one too long for them is pinned at the low one.
    static void Clamp(CWidget* widget, bool horizontal, int32_t low, int32_t high);
    // Swaps with the first visible child before the dragged one in child order that the edge passed.
    void SwapForward(int32_t edge, bool horizontal);
    void SwapBackward(int32_t edge, bool horizontal);
    // Takes the other child's place and gives it the dragged one's resting place.
    void SwapWith(CWidget* other);

    CWidget* dragged = nullptr;
    CWidget* container = nullptr;
    int32_t restX = 0, restY = 0, swapX = 0, swapY = 0;
    bool refresh = true;
    bool swapped = false;
    uint32_t childCount = 0;
};
