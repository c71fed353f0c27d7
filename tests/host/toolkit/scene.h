// A screen for the toolkit's tests: the desktop over the simulated display, a pointer source over the simulated
// pointer service, and a way to run rounds of the loop.
#pragma once

#include "tests/firmware/display.h"
#include "toolkit/application.h"
#include "toolkit/pointer_source.h"
#include "toolkit/widget.h"

#include <functional>

class CTestPointerSource final : public CPointerSource {
public:
    EFI_STATUS HandlePointerState(POINTER_STATE* state) override;

private:
    uint32_t lastX = UINT32_MAX;
    uint32_t lastY = UINT32_MAX;
    uint32_t lastButtons = 0;
};

// Builds the desktop at the display's size. Every test case runs in a process of its own.
CWidget* MakeScene();
CWidget* PageLayer();

// Runs passes of the modal loop; each pass takes the simulated millisecond of an empty key read.
void RunRounds(int count = 1);

// A component that counts what reaches it, and can paint its widget in one colour.
struct Probe : CComponent {
    explicit Probe(CWidget* parent, int32_t x = 0, int32_t y = 0, int32_t width = 10, int32_t height = 10);

    void OnPress(const PointerEvent&) override { ++presses; }
    void OnRelease(const PointerEvent&) override { ++releases; }
    void OnReleaseOutside(const PointerEvent&) override { ++releasesOutside; }
    void OnClick(const PointerEvent&) override { ++clicks; }
    void OnDragMove(const PointerEvent&) override { ++drags; }
    void OnPointerEnter(const PointerEvent&) override { ++enters; }
    void OnPointerLeave(const PointerEvent&) override { ++leaves; }
    void OnFocusIn() override { ++focusIns; }
    void OnFocusOut() override { ++focusOuts; }
    bool OnKeyAction(CONTROL_ACTION action) override
    {
        keys.push_back(action);
        return handlesKeys;
    }
    void OnWidgetEvent(uint32_t code) override { events.push_back(code); }
    void OnTimer(uint32_t id) override { timers.push_back(id); }

    CWidget* widget;
    int presses = 0, releases = 0, releasesOutside = 0, clicks = 0, drags = 0, enters = 0, leaves = 0;
    int focusIns = 0, focusOuts = 0;
    bool handlesKeys = true;
    std::vector<CONTROL_ACTION> keys;
    std::vector<uint32_t> events;
    std::vector<uint32_t> timers;
};

// The screen as the driver last sent it.
inline uint32_t ScreenAt(size_t x, size_t y)
{
    return sim::Screen().At(x, y);
}
