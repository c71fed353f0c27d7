#include "toolkit/widgets/shape_item.h"

#include "toolkit/widgets/theme.h"

CShapeItem::CShapeItem(CWidget* parent) : CSetupItemWidget{parent}
{
    shape = new CShapeComponent;
    if (!shape)
        return;
    auto* widget = new CWidget(GetContent());
    if (widget) {
        widget->SetOwner(shape);
        widget->SetForegroundColor(Theme::Line);
    }
    shape->kind = SHAPE_BAR;
    shape->orientation = 0;
    // The widget holds the other reference; without one the shape goes now.
    shape->Release();
    if (!widget) {
        shape->Release();
        shape = nullptr;
    }
}

void CShapeItem::OnXChanged()
{
    if (CWidget* widget = GetContentWidget())
        widget->SetX(0);
}

void CShapeItem::OnYChanged()
{
    if (CWidget* widget = GetContentWidget(); widget && GetContent())
        widget->SetY(GetContent()->GetHeight() / 2);
}

void CShapeItem::OnWidthChanged()
{
    CFramedPanel::OnWidthChanged();
    if (CWidget* widget = GetContentWidget(); widget && GetContent())
        widget->SetWidth(GetContent()->GetWidth());
}

void CShapeItem::OnHeightChanged()
{
    CFramedPanel::OnHeightChanged();
    if (CWidget* widget = GetContentWidget())
        widget->SetHeight(LineThickness);
}

void CShapeItem::ApplyAttributes(const LAYOUT_ATTRIBUTE* list)
{
    CSetupItemWidget::ApplyAttributes(list);
    if (CWidget* widget = GetContentWidget()) {
        const uint32_t colour = textColours[VisualState::Normal];
        const LAYOUT_ATTRIBUTE* given = FindAttribute(list, LayoutAttr::LAYOUT_ATTR_FOREGROUND_COLOR);
        widget->SetForegroundColor(given && colour != 0 ? colour : Theme::Line);
    }
}

void CShapeItem::SetItemState(ItemState state)
{
    CSetupItemWidget::SetItemState(state);
    if (GetWidget() && state == ItemState::Hidden)
        GetWidget()->SetVisible(false);
}
