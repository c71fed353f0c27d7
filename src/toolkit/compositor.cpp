#include "toolkit/compositor.h"

#include "toolkit/application.h"
#include "toolkit/screen_buffer.h"
#include "toolkit/widget.h"

#include <cmath>
#include <numbers>

namespace {

CCompositor* Instance = nullptr;

// The bounds of a rectangle turned about a point, one pixel wider on every side.
gfx::Rect RotatedBounds(const gfx::Rect& r, float degrees, float centerX, float centerY)
{
    const double angle = degrees * std::numbers::pi / 180;
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    double left = INFINITY, top = INFINITY, right = -INFINITY, bottom = -INFINITY;
    for (const auto& [px, py] : {std::pair{r.left, r.top}, {r.right, r.top}, {r.left, r.bottom}, {r.right, r.bottom}}) {
        const double mx = centerX + (px - centerX) * c - (py - centerY) * s;
        const double my = centerY + (px - centerX) * s + (py - centerY) * c;
        left = std::min(left, mx), top = std::min(top, my), right = std::max(right, mx), bottom = std::max(bottom, my);
    }
    const gfx::Rect mapped{float(int32_t(left) - 1), float(int32_t(top) - 1), float(int32_t(right) + 1),
                           float(int32_t(bottom) + 1)};
    return r.Union(mapped);
}

} // namespace

CCompositor* CCompositor::GetInstance()
{
    // In the image's own storage, so that every widget has it even when the pool is full.
    alignas(CCompositor) static uint8_t storage[sizeof(CCompositor)];
    if (!Instance)
        Instance = ::new (storage) CCompositor;
    return Instance;
}

void CCompositor::ForgetWidget(const CWidget* widget)
{
    if (!Instance)
        return;
    for (CWidget** held : {&Instance->cursorWidget, &Instance->bubbleWidget, &Instance->defaultKeyWidget}) {
        if (*held == widget)
            *held = nullptr;
    }
    if (Instance->screenRoot == widget) {
        Instance->screenRoot = nullptr;
        Instance->dirtyCount = 0;
    }
}

bool CCompositor::SetScreenRoot(CWidget* root)
{
    screenRoot = root;
    dirtyCount = 0;
    if (!root)
        return true;
    screenRect = root->GetScreenRect();
    screenBitmap.SetOpaque(true);
    if (!screenBitmap.Allocate(root->GetWidth(), root->GetHeight()) || !canvas.SetBitmap(screenBitmap))
        return false;
    screenBitmap.Erase(0xFF000000);
    return true;
}

void CCompositor::RegisterHooks()
{
    CApplication* application = CApplication::GetInstance();
    if (renderHook < 0)
        renderHook = application->AddEventHook(this, EVENT_HOOK_RENDER, 0);
    if (paintHook < 0)
        paintHook = application->AddEventHook(this, EVENT_HOOK_PAINT, 1);
}

void CCompositor::InvalidateWidget(CWidget* widget)
{
    if (widget)
        widget->MarkDirty();
    if (!renderPending) {
        CApplication::GetInstance()->renderRequested = true;
        renderPending = true;
    }
}

void CCompositor::AddDirtyRect(CWidget* widget)
{
    if (!screenRoot || !widget)
        return;
    gfx::Rect r = widget->GetScreenRect();
    if (widget->GetOutline()) {
        const float grow = float(widget->GetOutlineWidth());
        r = r.Inset(-grow, -grow);
    }
    if (widget->GetRotation() != 0)
        r = RotatedBounds(r, float(widget->GetRotation()), float(widget->GetScreenX() + widget->GetRotationCenterX()),
                          float(widget->GetScreenY() + widget->GetRotationCenterY()));
    AddDirtyRect(r);
}

// The list never holds two rectangles that overlap, so that no area is composed twice in one pass.
void CCompositor::AddDirtyRect(const gfx::Rect& rect)
{
    if (!screenRoot || !rect.Overlaps(screenRect))
        return;
    gfx::Rect r = rect.Intersection(screenRect);
    uint32_t merged = dirtyCount;
    for (uint32_t i = 0; i < dirtyCount; ++i) {
        if (dirty[i].Overlaps(r)) {
            merged = i;
            break;
        }
    }
    if (merged < dirtyCount) {
        dirty[merged] = dirty[merged].Union(r).Intersection(screenRect);
        for (uint32_t j = 0; j < dirtyCount;) {
            if (j != merged && dirty[j].Overlaps(dirty[merged])) {
                dirty[merged] = dirty[merged].Union(dirty[j]);
                std::move(dirty + j + 1, dirty + dirtyCount, dirty + j);
                --dirtyCount;
                if (j < merged)
                    --merged;
                j = 0;
            } else {
                ++j;
            }
        }
    } else if (dirtyCount == MaxDirtyRects) {
        dirty[0] = screenRect;
        dirtyCount = 1;
    } else {
        dirty[dirtyCount++] = r;
    }
    if (!paintPending) {
        CApplication::GetInstance()->paintRequested = true;
        paintPending = true;
    }
}

void CCompositor::OnEventHook(uint32_t type, uint32_t)
{
    if (type == EVENT_HOOK_RENDER) {
        // A request made while the pass runs is served by the next one.
        renderPending = false;
        if (screenRoot)
            screenRoot->Render();
        return;
    }
    if (type != EVENT_HOOK_PAINT)
        return;
    paintPending = false;
    gfx::Rect rectangles[MaxDirtyRects];
    const uint32_t count = std::exchange(dirtyCount, 0);
    std::copy_n(dirty, count, rectangles);
    if (!screenRoot || count == 0 || !canvas.HasDevice())
        return;
    // The screen bitmap keeps what was composed before; each area is composed afresh over black.
    for (uint32_t i = 0; i < count; ++i) {
        canvas.Save();
        canvas.ClipRect(rectangles[i]);
        canvas.Clear(0xFF000000);
        canvas.Restore();
    }
    screenRoot->Draw(canvas, count, rectangles, screenRect, 0, 0);
    CScreenBuffer::GetInstance()->BlitRectangles(count, rectangles, screenBitmap.Pixels());
}
