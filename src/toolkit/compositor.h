// Composes the widget tree into one screen bitmap, only inside the rectangles that changed, and hands those to the
// screen buffer. It runs as two event hooks of the loop: the render pass repaints the widgets marked dirty, the
// paint pass composes and copies the dirty rectangles.
#pragma once

#include "common/pool.h"
#include "toolkit/event_hook.h"
#include "toolkit/graphics/canvas.h"

class CWidget;

class CCompositor : public PoolObject, public CEventHook {
public:
    static constexpr uint32_t MaxDirtyRects = 40;

    static CCompositor* GetInstance();
    // A widget that goes away stops being the cursor, bubble, root or default key widget.
    static void ForgetWidget(const CWidget* widget);

    // Gives the compositor its screen: the root's size makes the bitmap. False without memory.
    bool SetScreenRoot(CWidget* root);
    CWidget* GetScreenRoot() const { return screenRoot; }
    gfx::Rect GetScreenRectangle() const { return screenRect; }
    gfx::Bitmap& ScreenBitmap() { return screenBitmap; }
    // Registers the render and paint passes with the application.
    void RegisterHooks();

    CWidget* cursorWidget = nullptr;
    CWidget* bubbleWidget = nullptr;
    CWidget* defaultKeyWidget = nullptr;

    void InvalidateWidget(CWidget* widget);
    void AddDirtyRect(CWidget* widget);
    void AddDirtyRect(const gfx::Rect& rect);
    void OnEventHook(uint32_t type, uint32_t argument) override;

    uint32_t DirtyRectCount() const { return dirtyCount; }
    const gfx::Rect& DirtyRect(uint32_t index) const { return dirty[index]; }

private:
    bool paintPending = false;
    bool renderPending = false;
    int32_t renderHook = -1;
    int32_t paintHook = -1;
    CWidget* screenRoot = nullptr;
    gfx::Bitmap screenBitmap;
    gfx::Canvas canvas;
    uint32_t dirtyCount = 0;
    gfx::Rect dirty[MaxDirtyRects];
    gfx::Rect screenRect;
};
