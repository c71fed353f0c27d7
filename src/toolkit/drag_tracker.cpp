#include "toolkit/drag_tracker.h"

#include "common/hardware.h"
#include "toolkit/application.h"
#include "toolkit/clock.h"
#include "toolkit/widget.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

int32_t Clamp(int32_t value, int32_t low, int32_t high)
{
    if (low != NoBound && value < low)
        value = low;
    if (high != NoBound && value > high)
        value = high;
    return value;
}

// A pixel position or speed held in 32 bits, the nearest one for a value beyond them.
int32_t ToPosition(double value)
{
    return int32_t(std::clamp(value, double(INT32_MIN), double(INT32_MAX)));
}

// The slot is given back only while it still holds this listener: the application may have emptied it, and
// another listener may hold it since.
void GiveBackSlot(int32_t& index, const CPointerListener* listener)
{
    if (index >= 0)
        CApplication::GetInstance()->RemovePointerListener(index, listener);
    index = -1;
}

} // namespace

CDragTracker::~CDragTracker()
{
    GiveBackSlot(listenerIndex, this);
}

void CDragTracker::OnPress()
{
    if (target) {
        CApplication* application = CApplication::GetInstance();
        pressX = application->pointerX;
        pressY = application->pointerY;
        grabX = target->GetScreenX() - pressX;
        grabY = target->GetScreenY() - pressY;
        GiveBackSlot(listenerIndex, this);
        listenerIndex = application->AddPointerListener(this);
        dragging = true;
    }
    ring = 0;
    sampleCount = 0;
}

void CDragTracker::OnPointerMove(int32_t x, int32_t y, uint32_t)
{
    if (dragging && target) {
        CWidget* parent = target->GetParent();
        const int32_t parentX = parent ? parent->GetScreenX() : 0;
        const int32_t parentY = parent ? parent->GetScreenY() : 0;
        int32_t newX = x + grabX - parentX;
        int32_t newY = indicatorDrag ? pressY + grabY + target->GetHeight() * (pressY - y) / IndicatorScale - parentY
                                     : y + grabY - parentY;
        newX = Clamp(newX, minX, maxX);
        newY = Clamp(newY, minY, maxY);
        if (mode == DRAG_X || mode == DRAG_BOTH)
            target->SetX(newX);
        if (mode == DRAG_Y || mode == DRAG_BOTH)
            target->SetY(newY);
    }
    previousTime = lastTime, previousX = lastX, previousY = lastY;
    lastTime = hardware::ReadTimeStampCounter(), lastX = x, lastY = y;
    double interval = double(ConvertTscToNanoseconds(lastTime - previousTime)) / 1'000'000;
    if (interval == 0)
        interval = 1.0;
    samplesX[ring] = (x - previousX) * 1000 / interval;
    samplesY[ring] = (y - previousY) * 1000 / interval;
    ++sampleCount;
    ring = (ring + 1) % SampleCount;
}

// A release without a press of its own changes nothing, so that it cannot fling on the samples of an old drag.
void CDragTracker::OnRelease()
{
    releaseVelocityX = releaseVelocityY = 0;
    if (!dragging)
        return;
    GiveBackSlot(listenerIndex, this);
    dragging = false;
    const CApplication* application = CApplication::GetInstance();
    const bool travelled =
        std::abs(application->pointerX - pressX) > FlingSlop || std::abs(application->pointerY - pressY) > FlingSlop;
    if (sampleCount >= SampleCount && travelled) {
        for (uint32_t i = 0; i < SampleCount; ++i) {
            releaseVelocityX += samplesX[i] / SampleCount;
            releaseVelocityY += samplesY[i] / SampleCount;
        }
    }
}

CResizeTracker::~CResizeTracker()
{
    GiveBackSlot(listenerIndex, this);
}

void CResizeTracker::OnPress()
{
    if (!target)
        return;
    CApplication* application = CApplication::GetInstance();
    pressX = application->pointerX;
    pressY = application->pointerY;
    pressWidth = target->GetWidth();
    pressHeight = target->GetHeight();
    GiveBackSlot(listenerIndex, this);
    listenerIndex = application->AddPointerListener(this);
    resizing = true;
}

void CResizeTracker::OnPointerMove(int32_t x, int32_t y, uint32_t)
{
    if (!resizing || !target)
        return;
    const int32_t width = Clamp(pressWidth + x - pressX, minWidth, maxWidth);
    const int32_t height = Clamp(pressHeight + y - pressY, minHeight, maxHeight);
    if (mode == DRAG_X || mode == DRAG_BOTH)
        target->SetWidth(width);
    if (mode == DRAG_Y || mode == DRAG_BOTH)
        target->SetHeight(height);
}

void CResizeTracker::OnRelease()
{
    if (!target)
        return;
    GiveBackSlot(listenerIndex, this);
    resizing = false;
}

CKineticScroller::CKineticScroller(int32_t scrollMode)
    : tracker{scrollMode}, fling{0, EaseLinear, this, 0}, mode{scrollMode}
{
}

void CKineticScroller::SetTarget(CWidget* widget)
{
    target = tracker.target = widget;
}

void CKineticScroller::SetBounds(int32_t newMinX, int32_t newMaxX, int32_t newMinY, int32_t newMaxY)
{
    minX = tracker.minX = newMinX;
    maxX = tracker.maxX = newMaxX;
    minY = tracker.minY = newMinY;
    maxY = tracker.maxY = newMaxY;
}

void CKineticScroller::OnPress()
{
    fling.Stop();
    tracker.OnPress();
}

void CKineticScroller::Fling()
{
    tracker.OnRelease();
    const int32_t vx = ToPosition(tracker.releaseVelocityX);
    const int32_t vy = ToPosition(tracker.releaseVelocityY);
    if ((mode == DRAG_X && vx == 0) || (mode == DRAG_Y && vy == 0) || (mode == DRAG_BOTH && vx == 0 && vy == 0))
        return;
    if (!target)
        return;
    const double tx = std::abs(vx) / double(deceleration);
    const double ty = std::abs(vy) / double(deceleration);
    const double seconds = std::max({tx, ty, 0.5});
    startX = target->GetX();
    startY = target->GetY();
    const auto glide = [this](int32_t start, int32_t velocity, double time) {
        const double acceleration = velocity < 0 ? -deceleration : deceleration;
        // A very fast fling glides further than any position goes: it ends at the farthest one on its side.
        return ToPosition(start + velocity * time - 0.5 * acceleration * time * time);
    };
    endX = glide(startX, vx, tx);
    endY = glide(startY, vy, ty);
    const auto snapTo = [](int32_t end, int32_t step, int32_t velocity) {
        const int64_t s = velocity < 0 ? -int64_t{step} : step;
        return ToPosition(double(s * ((end + s / 2) / s)));
    };
    if (snap && stepX != 0)
        endX = snapTo(endX, stepX, vx);
    if (snap && stepY != 0)
        endY = snapTo(endY, stepY, vy);
    fling.Stop();
    fling.duration = uint32_t(seconds * 1000);
    fling.easing = flingEasing;
    fling.Start();
}

void CKineticScroller::OnAnimationProgress(uint32_t, double value)
{
    if (!target)
        return;
    const int32_t x = Clamp(ToPosition(startX + (double(endX) - startX) * value), minX, maxX);
    const int32_t y = Clamp(ToPosition(startY + (double(endY) - startY) * value), minY, maxY);
    if (mode == DRAG_X || mode == DRAG_BOTH)
        target->SetX(x);
    if (mode == DRAG_Y || mode == DRAG_BOTH)
        target->SetY(y);
}
