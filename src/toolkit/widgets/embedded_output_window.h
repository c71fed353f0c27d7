// The on-screen window in which the output-window client draws: an orange frame with a title strip over an image
// view that shows the client's pixels. The frame drags the window; a dropped window comes back on the screen and
// tells the client where it now is.
#pragma once

#include "toolkit/widgets/setup_item_widget.h"
#include "toolkit/widgets/theme.h"

// What the window asks of the client, through the front end that starts it.
class COutputWindowClient {
public:
    struct Place {
        int32_t left, top;
        uint32_t width, height;
    };
    virtual Place GetPlace() = 0;
    virtual void SetPlace(int32_t left, int32_t top) = 0;
    // Copies the client's pixels, width x height 32-bit words, into the buffer.
    virtual void CopyPixels(void* buffer, size_t size) = 0;

protected:
    ~COutputWindowClient() = default;
};

class CEmbeddedOutputWindow : public CSetupItemWidget {
public:
    static constexpr uint32_t FrameColour = Theme::Accent;

    CEmbeddedOutputWindow(CWidget* parent, COutputWindowClient* client);

    void OnPress(const PointerEvent& event) override;
    void OnRelease(const PointerEvent& event) override;
    void OnPointerEnter(const PointerEvent& event) override;
    void OnPointerLeave(const PointerEvent& event) override;
    void OnXChanged() override { PlaceImage(); }
    void OnYChanged() override { PlaceImage(); }
    void OnWidthChanged() override;
    void OnHeightChanged() override;
    CWidget* GetContentWidget() override { return image; }

    void SyncWithClient(bool copyPixels);
    int32_t GetTitleHeight() const { return titleHeight; }
    bool IsPressed() const { return pressed; }

protected:
    ~CEmbeddedOutputWindow() override = default;

private:
    void PlaceImage();

    COutputWindowClient* client;
    CWidget* image = nullptr;
    int32_t titleHeight = 15;
    bool pressed = false;
    bool overFrame = false;
};
