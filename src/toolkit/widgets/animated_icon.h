// An icon that moves: frame by frame through consecutive pictures of the image package (the fans of the simple
// mode), or a still picture turned step by step.
#pragma once

#include "toolkit/widgets/setup_item_widget.h"

class CAnimatedIcon : public CSetupItemWidget {
public:
    // The two frame sets: six pictures counting down from the first, ten from the second.
    static constexpr uint16_t FirstSetTop = 1844;
    static constexpr uint16_t AlternateSetTop = 1854;

    explicit CAnimatedIcon(CWidget* parent);

    void Paint(gfx::Canvas& canvas) override;
    void SetItemState(ItemState state) override;
    CWidget* GetContentWidget() override { return GetWidget(); }

    void SetStyle(uint32_t style);
    void SetRunning(bool on);
    bool IsRunning() const { return running; }
    // A picture turned in place of the frame sets; 0 for none.
    void SetFixedImage(uint16_t id) { fixedImage = id; }
    void SetStillImage(uint16_t id) { stillImage = id; }
    void SetStepCallback(void (*callback)(uint64_t count)) { stepCallback = callback; }
    void SetRotate(bool on) { rotate = on; }
    // The picture the next paint shows.
    uint16_t CurrentImageId() const;
    uint16_t GetAngle() const { return angle; }

protected:
    ~CAnimatedIcon() override;

    void OnAnimationEnd(uint32_t id) override;

private:
    static constexpr uint32_t FrameId = 1;

    Owned<CAnimation> frames;
    uint16_t angle = 0;
    uint16_t fixedImage = 0;
    uint16_t stillImage = 0;
    bool running = false;
    void (*stepCallback)(uint64_t count) = nullptr;
    uint64_t stepCount = 0;
    uint32_t frameIndex = 0;
    bool alternateSet = false;
    bool rotate = true;
};
