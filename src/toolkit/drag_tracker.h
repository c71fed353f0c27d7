// The pointer moving a widget: a drag tracker moves its target with the pointer and measures the speed of the
// last moves, a resize tracker changes its size, and a kinetic scroller lets a dragged target glide on after the
// release, slowing down evenly. Owners embed them and forward the primary press and release.
#pragma once

#include "toolkit/animation.h"
#include "toolkit/pointer_listener.h"

#include <cstdint>

class CWidget;

class CDragHandler {
public:
    virtual void OnPress() = 0;
    virtual void OnRelease() = 0;

protected:
    ~CDragHandler() = default;
};

enum DragMode : int32_t { DRAG_X = 0, DRAG_Y = 1, DRAG_BOTH = 2 };

// A bound that is not set; apart from every coordinate, so that -1 is a bound like any other.
constexpr int32_t NoBound = INT32_MIN;

class CDragTracker : public CDragHandler, public CPointerListener {
public:
    static constexpr uint32_t SampleCount = 5;
    static constexpr int32_t FlingSlop = 10;
    static constexpr int32_t IndicatorScale = 456;

    CDragTracker() = default;
    explicit CDragTracker(int32_t dragMode) : mode{dragMode} {}
    ~CDragTracker();
    CDragTracker(const CDragTracker&) = delete;
    CDragTracker& operator=(const CDragTracker&) = delete;

    void OnPress() override;
    void OnRelease() override;
    void OnPointerMove(int32_t x, int32_t y, uint32_t flags) override;

    bool dragging = false;
    CWidget* target = nullptr;
    int32_t mode = DRAG_BOTH;
    int32_t minX = NoBound;
    int32_t minY = NoBound;
    int32_t maxX = NoBound;
    int32_t maxY = NoBound;
    int32_t pressX = 0;
    int32_t pressY = 0;
    int32_t grabX = 0;
    int32_t grabY = 0;
    int32_t listenerIndex = -1;
    uint64_t previousTime = 0;
    int32_t previousX = 0;
    int32_t previousY = 0;
    uint64_t lastTime = 0;
    int32_t lastX = 0;
    int32_t lastY = 0;
    double samplesX[SampleCount] = {};
    double samplesY[SampleCount] = {};
    uint32_t ring = 0;
    uint32_t sampleCount = 0;
    double releaseVelocityX = 0;
    double releaseVelocityY = 0;
    bool indicatorDrag = false;
};

class CResizeTracker : public CDragHandler, public CPointerListener {
public:
    CResizeTracker() = default;
    ~CResizeTracker();
    CResizeTracker(const CResizeTracker&) = delete;
    CResizeTracker& operator=(const CResizeTracker&) = delete;

    void OnPress() override;
    void OnRelease() override;
    void OnPointerMove(int32_t x, int32_t y, uint32_t flags) override;

    CWidget* target = nullptr;
    int32_t mode = DRAG_BOTH;
    int32_t minWidth = NoBound;
    int32_t minHeight = NoBound;
    int32_t maxWidth = NoBound;
    int32_t maxHeight = NoBound;
    bool resizing = false;
    int32_t pressX = 0;
    int32_t pressY = 0;
    int32_t pressWidth = 0;
    int32_t pressHeight = 0;
    int32_t listenerIndex = -1;
};

class CKineticScroller : public CDragHandler, public CAnimationListener {
public:
    static constexpr float Deceleration = 1400.0f;

    explicit CKineticScroller(int32_t scrollMode);
    CKineticScroller(const CKineticScroller&) = delete;
    CKineticScroller& operator=(const CKineticScroller&) = delete;

    void SetTarget(CWidget* widget);
    // Both the glide's and the drag's, in the coordinates of the target's parent.
    void SetBounds(int32_t newMinX, int32_t newMaxX, int32_t newMinY, int32_t newMaxY);

    void OnPress() override;
    void OnRelease() override { Fling(); }
    void Fling();
    void OnAnimationProgress(uint32_t id, double value) override;

    CDragTracker tracker;
    CAnimation fling;
    CWidget* target = nullptr;
    int32_t mode;
    float deceleration = Deceleration;
    int32_t minX = NoBound;
    int32_t maxX = NoBound;
    int32_t minY = NoBound;
    int32_t maxY = NoBound;
    int32_t startX = 0;
    int32_t startY = 0;
    int32_t endX = 0;
    int32_t endY = 0;
    bool snap = true;
    int32_t stepX = 0;
    int32_t stepY = 0;
    EasingFunction flingEasing = EaseOutQuad;
};
