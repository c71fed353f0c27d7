// A view that clips one content widget and scrolls it by drag and fling of the pointer, within bounds that keep the
// content covering the view. In vertical mode it paints a thin indicator of where the view lies in the content.
#pragma once

#include "toolkit/component.h"
#include "toolkit/deferred_call.h"
#include "toolkit/pointer_listener.h"
#include "toolkit/widget.h"

#include <optional>

class CScrollView : public CComponent, private CPointerListener {
public:
    enum class Mode : int32_t { Vertical = 1, Both = 2 };

    CScrollView(CWidget* parent, Mode mode);

    void SetContent(CWidget* widget);
    CWidget* GetContent() const { return content; }
    void UpdateBounds();

    void Paint(gfx::Canvas& canvas) override;
    void OnPress(const PointerEvent& event) override;
    void OnRelease(const PointerEvent& event) override;

    void OnWidthChanged() override { UpdateBounds(); }
    void OnHeightChanged() override { UpdateBounds(); }
    void OnWidgetEvent(uint32_t code) override;

    // The indicator's top and length in the view; nothing when the content fits.
    struct Indicator {
        int32_t top;
        int32_t length;
    };
    std::optional<Indicator> GetIndicator() const;

protected:
    ~CScrollView() override;

private:
    // The content's place lies between these; a content smaller than the view does not move on that axis.
    struct Bounds {
        int32_t minimum = 0;
        int32_t maximum = 0;
    };
    static int32_t Clamp(int32_t value, const Bounds& bounds);
    // While a drag lasts the view follows the pointer's moves wherever they go.
    void OnPointerMove(int32_t x, int32_t y, uint32_t flags) override;
    void OnPrimaryRelease(int32_t x, int32_t y, uint32_t flags) override;
    void EndDrag();
    int32_t listenerIndex = -1;

    Mode mode;
    CWidget* content = nullptr;
    Bounds boundsX, boundsY;
    // A drag in progress: where it started, in screen pixels, and where the content was then.
    bool dragging = false;
    bool indicatorDrag = false;
    int32_t dragStartX = 0, dragStartY = 0, contentStartX = 0, contentStartY = 0;
};
