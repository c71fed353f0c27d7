#include "toolkit/widgets/image_button.h"

CImageButton::CImageButton(CWidget* parent) : CStateImage{parent}
{
    holder = new CClickCallbackHolder(this, Fire);
}

CImageButton::~CImageButton()
{
    if (holder) {
        holder->Detach();
        holder->Release();
    }
}

void CImageButton::OnClick(const PointerEvent&)
{
    if (itemState == ItemState::Normal)
        Activate();
}

bool CImageButton::OnKeyAction(CONTROL_ACTION action)
{
    if (action != CONTROL_ACTION::Select)
        return CSetupItemWidget::OnKeyAction(action);
    Activate();
    return true;
}

void CImageButton::OnFocusIn()
{
    CSetupItemWidget::OnFocusIn();
    RefreshColors();
}

void CImageButton::OnFocusOut()
{
    CSetupItemWidget::OnFocusOut();
    RefreshColors();
}

void CImageButton::Activate()
{
    ItemKeepAlive keep{this};
    if (holder)
        holder->Fire(0);
    RefreshColors();
}

void CImageButton::Fire(void* owner, uint32_t)
{
    auto* button = static_cast<CImageButton*>(owner);
    if (button->CanReportToItem())
        button->CallItem(ITEM_EVENT_ACTIVATED);
}

void CImageButton::ShowById(CWidget* view, size_t k)
{
    // Every picture comes from the package of the normal one.
    if (!view || stateImages[k].id == 0)
        return;
    view->SetImageVisible(true);
    view->SetImage(stateImages[NormalPicture].package, stateImages[k].id);
}

void CImageButton::RefreshColors()
{
    if (!mainView || !hoverView)
        return;
    // NOLINTNEXTLINE(bugprone-branch-clone): a disabled button looks as one at rest, whether hovered or focused.
    if (itemState == ItemState::Disabled || greyed) {
        ShowById(mainView, toggled ? HoverPicture : NormalPicture);
        hoverView->SetImageVisible(false);
    } else if (hovered) {
        if (!HasPicture(HoverPicture))
            return;
        ShowById(mainView, toggled ? HoverFocusedPicture : FocusedPicture);
        hoverView->SetImageVisible(false);
    } else if (focused && toggled) {
        ShowById(mainView, HoverPicture);
        ShowById(hoverView, FocusedPicture);
        hoverView->SetAlpha(255);
    } else if (focused) {
        ShowById(mainView, FocusedPicture);
        hoverView->SetImageVisible(false);
    } else {
        ShowById(mainView, toggled ? HoverPicture : NormalPicture);
        hoverView->SetImageVisible(false);
    }
}
