#include "toolkit/widgets/fade_image.h"

namespace {

constexpr uint32_t TransitionMs = 400;

} // namespace

CFadeImage::CFadeImage(CWidget* parent) : CSetupItemWidget{parent}
{
    front = new CWidget(GetContent());
    back = new CWidget(GetContent());
    transition.reset(new CAnimation(TransitionMs, EaseLinear, this, TransitionId));
}

CFadeImage::~CFadeImage()
{
    transition.reset();
}

void CFadeImage::OnClick(const PointerEvent&)
{
    if (itemState != ItemState::Normal)
        return;
    if (HasItemCallback() && IsItemUserData(GetUserData())) {
        uint32_t none = 0;
        CallItem(ITEM_EVENT_ACTIVATED, &none);
    }
}

void CFadeImage::OnWidthChanged()
{
    CFramedPanel::OnWidthChanged();
    if (!GetContent() || !front || !back)
        return;
    front->SetWidth(GetContent()->GetWidth());
    back->SetWidth(GetContent()->GetWidth());
}

void CFadeImage::OnHeightChanged()
{
    CFramedPanel::OnHeightChanged();
    if (!GetContent() || !front || !back)
        return;
    front->SetHeight(GetContent()->GetHeight());
    back->SetHeight(GetContent()->GetHeight());
}

void CFadeImage::ApplyAttributes(const LAYOUT_ATTRIBUTE* list)
{
    CSetupItemWidget::ApplyAttributes(list);
    if (!front || !back || !GetWidget())
        return;
    GetWidget()->SetImageVisible(false);
    const ItemImage& normal = stateImages[0];
    if (normal.id == 0)
        return;
    front->SetImage(normal.package, normal.id);
    back->SetImage(normal.package, normal.id);
    back->SetImageVisible(false);
}

void CFadeImage::SetImageId(uint16_t id)
{
    stateImages[0].id = id;
    if (front && id != 0) {
        front->SetImageVisible(true);
        front->SetImage(stateImages[0].package, id);
    }
}

void CFadeImage::StartTransition()
{
    if (!front || !back || !transition)
        return;
    if (animating) {
        transition->Stop();
        OnAnimationEnd(TransitionId);
    }
    front->SetImageVisible(true);
    back->SetImageVisible(true);
    animating = true;
    alphaFrom = 0;
    alphaTo = 255;
    if (wipe) {
        fullWidth = front->GetWidth();
        fullHeight = front->GetHeight();
    } else {
        homeX = front->GetX();
        homeY = front->GetY();
        startX = homeX + front->GetWidth();
        startY = homeY;
        endX = homeX;
        endY = homeY;
    }
    transition->Start();
}

void CFadeImage::OnAnimationProgress(uint32_t id, double progress)
{
    if (id != TransitionId) {
        CSetupItemWidget::OnAnimationProgress(id, progress);
        return;
    }
    front->SetAlpha(255);
    back->SetAlpha(static_cast<uint8_t>(255 - static_cast<int32_t>(alphaFrom + (alphaTo - alphaFrom) * progress)));
    if (wipe) {
        back->SetAlpha(0);
        front->SetWidth(static_cast<int32_t>(fullWidth * progress));
        return;
    }
    front->SetX(static_cast<int32_t>(startX + (endX - startX) * progress));
    front->SetY(static_cast<int32_t>(startY + (endY - startY) * progress));
}

void CFadeImage::OnAnimationEnd(uint32_t id)
{
    if (id != TransitionId)
        return;
    front->SetAlpha(255);
    back->SetAlpha(0);
    animating = false;
    front->SetImageVisible(true);
    back->SetImageVisible(false);
    if (wipe) {
        front->SetWidth(fullWidth);
    } else {
        front->SetX(homeX);
        front->SetY(homeY);
    }
}

void CFadeImage::RefreshColors()
{
    const ItemImage& normal = stateImages[0];
    if (front && itemState != ItemState::Disabled && !hovered && normal.id != 0) {
        front->SetImageVisible(true);
        front->SetImage(normal.package, normal.id);
    }
}
