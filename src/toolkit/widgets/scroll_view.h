// A view that clips one content widget and scrolls it by drag and fling of the pointer, within bounds that keep the
// content covering the view. In vertical mode it paints a thin indicator of where the view lies in the content.
#pragma once

#include "toolkit/component.h"
#include "toolkit/deferred_call.h"
#include "toolkit/drag_tracker.h"
#include "toolkit/widget.h"

#include <optional>

class CScrollView : public CComponent {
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

    CKineticScroller& Scroller() { return scroller; }

protected:
    ~CScrollView() override = default;

private:
    Mode mode;
    CKineticScroller scroller;
    CWidget* content = nullptr;
};
