// A component with a frame widget and a content widget inside it. It paints a rounded frame with an optional
// shadow, border and fill, keeps the content inset from the frame's edges, and can hand a primary press to a drag,
// resize or fling handler.
#pragma once

#include "toolkit/component.h"
#include "toolkit/drag_tracker.h"
#include "toolkit/widget.h"
#include "toolkit/widgets/theme.h"

class CFramedPanel : public CComponent {
public:
    explicit CFramedPanel(CWidget* parent);

    CWidget* GetContent() const { return content; }
    // The panel whose frame this is, or null for a widget of any other kind.
    static CFramedPanel* PanelOf(const CWidget* frame);
    bool IsItem() const { return isItem; }

    void Paint(gfx::Canvas& canvas) override;
    void OnPress(const PointerEvent& event) override;
    void OnRelease(const PointerEvent& event) override;
    void OnWidthChanged() override;
    void OnHeightChanged() override;

    int32_t GetContentInsetX() const { return insetX; }
    int32_t GetContentInsetY() const { return insetY; }
    void SetContentInsets(int32_t x, int32_t y);
    uint32_t GetFillColour() const { return fillColour; }
    void SetFillColour(uint32_t colour) { fillColour = colour; }
    uint32_t GetBorderColour() const { return borderColour; }
    void SetBorderColour(uint32_t colour) { borderColour = colour; }
    void SetShadowColour(uint32_t colour) { shadowColour = colour; }
    void SetCornerRadius(int32_t radius) { cornerRadius = radius; }
    int32_t GetFrameMargin() const { return frameMargin; }
    void SetFrameMargin(int32_t margin) { frameMargin = margin; }

    // Which handler takes the primary press; the fan curve, the layouts and the floating window set them.
    void SetDragMove(bool on) { dragMove = on; }
    void SetResizable(bool on) { resizable = on; }
    void SetKineticScroll(bool on) { kineticScroll = on; }
    bool GetDragMove() const { return dragMove; }
    bool GetResizable() const { return resizable; }
    bool GetKineticScroll() const { return kineticScroll; }
    CDragTracker& DragTracker() { return dragTracker; }
    CResizeTracker& ResizeTracker() { return resizeTracker; }
    CKineticScroller& Scroller() { return scroller; }

protected:
    ~CFramedPanel() override = default;

    // Set by the item base, so that a frame can tell whether an item owns it.
    bool isItem = false;

private:
    int32_t insetX = 30;
    int32_t insetY = 30;
    uint32_t fillColour = Theme::Panel;
    uint32_t borderColour = Theme::Line;
    uint32_t shadowColour = 0xFF000000;
    int32_t cornerRadius = 5;
    int32_t frameMargin = 10;
    bool dragMove = false;
    bool resizable = false;
    bool kineticScroll = false;
    CWidget* content = nullptr;
    CDragTracker dragTracker{DRAG_BOTH};
    CResizeTracker resizeTracker;
    CKineticScroller scroller{DRAG_BOTH};
};
