/*
 * Draws an item as two stacked views, both kept at the size of the content area. RefreshColors
 * picks the picture from the item's state: disabled comes before hovered, and hovered before
 * normal. The hover look goes to the upper view, so the picture below it is left alone.
 */
#include "toolkit/widgets/state_image.h"

#include "toolkit/widgets/theme.h"

CStateImage::CStateImage(CWidget* parent) : CSetupItemWidget{parent}
{
    mainView = new CWidget(GetContent());
    // Created second so that it lies above the main view.
    hoverView = new CWidget(GetContent());
}

void CStateImage::OnWidthChanged()
{
    CFramedPanel::OnWidthChanged();
    if (!GetContent() || !mainView || !hoverView)
        return;
    mainView->SetWidth(GetContent()->GetWidth());
    hoverView->SetWidth(GetContent()->GetWidth());
}

void CStateImage::OnHeightChanged()
{
    CFramedPanel::OnHeightChanged();
    if (!GetContent() || !mainView || !hoverView)
        return;
    mainView->SetHeight(GetContent()->GetHeight());
    hoverView->SetHeight(GetContent()->GetHeight());
}

void CStateImage::ApplyAttributes(const LAYOUT_ATTRIBUTE* list)
{
    CSetupItemWidget::ApplyAttributes(list);
    if (!mainView || !hoverView)
        return;
    if (!HasPicture(HoverPicture))
        hoverView->SetAlpha(0);
    if (backgroundColours[VisualState::Normal] != 0)
        mainView->SetBackgroundColor(backgroundColours[VisualState::Normal]);
}

// A slot with no picture leaves the view as it was, so callers need no check of their own for
// that.
void CStateImage::ShowPicture(CWidget* view, size_t k)
{
    const ItemImage& image = stateImages[k];
    if (!view || !image.IsSet())
        return;
    view->SetImageVisible(true);
    if (image.hasFile)
        view->SetImage(image.file, 0);
    else
        view->SetImage(image.package, image.id);
}

void CStateImage::RefreshColors()
{
    if (!mainView || !hoverView)
        return;
    // A disabled item without a disabled picture keeps the one it shows, and hovering does not
    // change it.
    if (itemState == ItemState::Disabled) {
        if (HasPicture(DisabledPicture))
            ShowPicture(mainView, DisabledPicture);
    } else if (hovered) {
        if (HasPicture(HoverPicture))
            ShowPicture(hoverView, HoverPicture);
        else if (hoverView->GetBackgroundColor() != Theme::Raised)
            hoverView->SetBackgroundColor(Theme::Raised);
    } else {
        ShowPicture(mainView, NormalPicture);
    }
}
