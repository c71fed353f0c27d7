#include "toolkit/widgets/flow_layout.h"

void CFlowLayout::Layout(CWidget* target)
{
    if (!target)
        return;
    int32_t x = startX, y = startY, rowHeight = 0;
    for (CWidget* child = target->GetFirstChild(); child; child = child->GetNextSibling()) {
        if (!child->GetVisible())
            continue;
        if (x + child->GetWidth() + spacing > target->GetWidth()) {
            x = startX;
            y += rowHeight + rowGap;
            rowHeight = 0;
        }
        if (child->GetX() != x)
            child->SetX(x);
        if (child->GetY() != y)
            child->SetY(y);
        rowHeight = std::max(rowHeight, child->GetHeight());
        x += child->GetWidth() + spacing;
    }
}

void CFlowLayout::CheckHorizontal()
{
    if (!container || !dragged)
        return;
    const int32_t low = container->GetX() + startX;
    const int32_t high = container->GetX() + container->GetWidth() - startX;
    const int32_t x = dragged->GetX();
    if (x < low || x + dragged->GetWidth() > high) {
        Clamp(dragged, true, low, high);
        return;
    }
    const int32_t half = dragged->GetWidth() / 2;
    if (x >= restX + half)
        SwapForward(x + dragged->GetWidth(), true);
    else if (x + half <= restX)
        SwapBackward(x, true);
}

void CFlowLayout::CheckVertical()
{
    if (!container || !dragged)
        return;
    Clamp(dragged, false, container->GetY() + startY, container->GetY() + container->GetHeight() - startY);
}
