#include "toolkit/widgets/flow_panel.h"

#include "common/vector.h"
#include "toolkit/application.h"
#include "toolkit/widgets/theme.h"

CFlowPanel::CFlowPanel(CWidget* parent) : CSetupItemWidget{parent}
{
    area = new CWidget(GetContent());
    if (!area)
        return;
    layout = new CFlowLayout;
    if (layout) {
        area->SetLayoutManager(layout);
        layout->Release();
    }
}

void CFlowPanel::ApplyAttributes(const LAYOUT_ATTRIBUTE* list)
{
    CSetupItemWidget::ApplyAttributes(list);
    if (!layout)
        return;
    layout->SetStartX(ScaleX(GetLayoutParameter(2)));
    layout->SetStartY(ScaleY(GetLayoutParameter(3)));
    layout->SetSpacing(ScaleX(GetLayoutParameter(4)));
    layout->SetRowGap(ScaleY(GetLayoutParameter(5)));
    layout->Layout(area);
}

void CFlowPanel::OnRelease(const PointerEvent& event)
{
    CSetupItemWidget::OnRelease(event);
    if (!layout || !layout->GetDragged())
        return;
    layout->Settle();
    // The focus order follows the children's places from left to right, the first in child order on ties.
    Vector<CWidget*> order;
    for (CWidget* child = area->GetFirstChild(); child; child = child->GetNextSibling()) {
        if (child->GetVisible() && !order.Append(child))
            return;
    }
    std::stable_sort(order.begin(), order.end(),
                     [](const CWidget* a, const CWidget* b) { return a->GetX() < b->GetX(); });
    MoveFocusRun(order.data(), order.size());
}

bool CFlowPanel::OnKeyAction(CONTROL_ACTION action)
{
    using enum CONTROL_ACTION;
    uint32_t query = 0;
    switch (action) {
    case Left:
    case Up:
        query = 1;
        break;
    case Right:
    case Down:
        query = 2;
        break;
    case Home:
        CApplication::GetInstance()->FocusFirst();
        return true;
    case End:
        query = 5;
        break;
    default:
        return false;
    }
    CWidget* found = QueryFocus(query);
    if (!found)
        return false;
    CApplication::GetInstance()->SetFocus(found);
    return true;
}

void CFlowPanel::OnWidthChanged()
{
    CFramedPanel::OnWidthChanged();
    if (area && GetContent())
        area->SetWidth(GetContent()->GetWidth());
}

void CFlowPanel::OnHeightChanged()
{
    CFramedPanel::OnHeightChanged();
    if (area && GetContent())
        area->SetHeight(GetContent()->GetHeight());
}
