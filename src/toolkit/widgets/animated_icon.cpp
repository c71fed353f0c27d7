/*
 * Steps an icon each time its animation ends and paints the picture that is due. OnAnimationEnd
 * advances the frame index and the angle together, whichever of them is in use, and asks for a
 * repaint. Paint then gets the picture from CurrentImageId, where a fixed image goes before a
 * still one and both go before the frame sets. SetStyle chooses the set and the pace, and
 * SetRunning starts and stops the stepping.
 */
#include "toolkit/widgets/animated_icon.h"

#include "toolkit/image_cache.h"

namespace {

constexpr uint32_t DefaultPeriodMs = 50;
constexpr uint16_t DegreesPerStep = 24;

} // namespace

CAnimatedIcon::CAnimatedIcon(CWidget* parent) : CSetupItemWidget{parent}
{
    frames.reset(new CAnimation(DefaultPeriodMs, EaseLinear, this, FrameId));
    // Each period ends the animation and starts it again, which is the step.
    if (frames)
        frames->autoReverse = true;
}

CAnimatedIcon::~CAnimatedIcon()
{
    frames.reset();
}

void CAnimatedIcon::SetStyle(uint32_t style)
{
    if (!frames)
        return;
    // Styles 0 and 1 choose the frame set and restart it at frame 0, so the index is in range for
    // either set. Styles 2 and 3 change only the pace.
    switch (style) {
    case 0:
    case 1:
        alternateSet = style == 1;
        frameIndex = 0;
        [[fallthrough]];
    case 2:
    case 3:
        frames->duration = 33;
        break;
    case 4:
        frames->duration = 500;
        break;
    case 5:
        frames->duration = 62;
        break;
    default:
        break;
    }
}

void CAnimatedIcon::SetRunning(bool on)
{
    stepCount = 0;
    if (on) {
        if (frames)
            frames->Start();
        running = true;
    } else {
        angle = 0;
        running = false;
        if (frames)
            frames->Stop();
    }
    if (GetWidget())
        GetWidget()->Invalidate();
}

void CAnimatedIcon::SetItemState(ItemState state)
{
    CSetupItemWidget::SetItemState(state);
    if (GetWidget())
        GetWidget()->SetVisible(state != ItemState::Hidden);
}

void CAnimatedIcon::OnAnimationEnd(uint32_t id)
{
    if (id != FrameId)
        return;
    ++stepCount;
    if (stepCallback)
        stepCallback(stepCount);
    // Fifteen steps make a full turn: 336 + 24 gives 360, which wraps to 0.
    angle = static_cast<uint16_t>((angle + DegreesPerStep) % 360);
    frameIndex = (frameIndex + 1) % (alternateSet ? 10 : 6);
    if (GetWidget())
        GetWidget()->Invalidate();
}

uint16_t CAnimatedIcon::CurrentImageId() const
{
    if (fixedImage != 0)
        return fixedImage;
    if (stillImage != 0)
        return stillImage;
    // Pictures count down from the top: the first set runs from 1844 to 1839, the other from 1854
    // to 1845.
    return static_cast<uint16_t>((alternateSet ? AlternateSetTop : FirstSetTop) - frameIndex);
}

void CAnimatedIcon::Paint(gfx::Canvas& canvas)
{
    CFramedPanel::Paint(canvas);
    const CWidget* frame = GetWidget();
    const gfx::Bitmap* bitmap = CImageCache::GetInstance()->GetByImageId(stateImages[0].package, 0, CurrentImageId());
    // Without the picture, nor even the fallback one, there is nothing to draw.
    if (!frame || !bitmap || !bitmap->HasPixels())
        return;
    const auto width = static_cast<float>(frame->GetWidth());
    const auto height = static_cast<float>(frame->GetHeight());
    canvas.Save();
    // Only a fixed image is turned, about its centre; still images and frames stay upright.
    if (fixedImage != 0 && rotate)
        canvas.Rotate(angle, width / 2, height / 2);
    canvas.DrawBitmap(*bitmap, {0, 0, bitmap->Width(), bitmap->Height()}, {0, 0, width, height});
    canvas.Restore();
}
