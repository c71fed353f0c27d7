/*
 * Places the visible children one after another along one axis and, while one is dragged, decides
 * when it trades places. Layout sets the positions and works out the extent that the panel sizes
 * itself by. The two axis checks share Check, which compares the dragged child with its rest
 * position and leaves the swap itself to the base class.
 */
#include "toolkit/widgets/reorder_layout.h"

void CReorderLayout::Layout(CWidget* target)
{
    if (!target)
        return;
    const bool vertical = orientation != Row;
    int32_t at = start;
    for (CWidget* child = target->GetFirstChild(); child; child = child->GetNextSibling()) {
        if (!child->GetVisible())
            continue;
        if (vertical) {
            if (child->GetY() != at)
                child->SetY(at);
            at += child->GetHeight() + spacing;
        } else {
            if (child->GetX() != at)
                child->SetX(at);
            at += child->GetWidth() + spacing;
        }
    }
    const CWidget* first = target->GetFirstChild();
    const CWidget* last = target->GetLastChild();
    const int32_t p = first && first->GetVisible() ? (vertical ? first->GetY() : first->GetX()) : 0;
    const int32_t q = last && last->GetVisible()
                          ? (vertical ? last->GetY() + last->GetHeight() : last->GetX() + last->GetWidth())
                          : 0;
    // The spacing after the last child is not counted. With start 4, spacing 2 and two children 10
    // high, they stand at 4 and 16, and the extent is 26 - 4 + 8 = 30.
    extent = q == p ? 0 : q - p + 2 * start;
}

void CReorderLayout::OnChildAdded(CWidget* target, CWidget* child)
{
    CDragSwapLayout::OnChildAdded(target, child);
    if (child) {
        // Check measures a drag against this rest position.
        restX = child->GetX();
        restY = child->GetY();
    }
}

void CReorderLayout::Check(bool horizontal)
{
    if (!container || !dragged)
        return;
    const bool along = horizontal ? orientation == Row : orientation == Column;
    if (!along) {
        // Off the line's axis the child stays where it rests.
        const int32_t rest = horizontal ? restX : restY;
        if ((horizontal ? dragged->GetX() : dragged->GetY()) != rest) {
            if (horizontal)
                dragged->SetX(rest);
            else
                dragged->SetY(rest);
        }
        return;
    }
    const int32_t position = horizontal ? dragged->GetX() : dragged->GetY();
    const int32_t length = horizontal ? dragged->GetWidth() : dragged->GetHeight();
    const int32_t low = (horizontal ? container->GetX() : container->GetY()) + start;
    const int32_t high = (horizontal ? container->GetWidth() : container->GetHeight()) - start;
    if (position < low || position + length > high) {
        Clamp(dragged, horizontal, low, high);
        return;
    }
    const int32_t rest = horizontal ? restX : restY;
    // Half the dragged child's own length is the threshold. Resting at 40 with length 20, it swaps
    // forward from 50 on and backward from 30 down; between these nothing happens.
    if (position >= rest + length / 2)
        SwapForward(position + length, horizontal);
    else if (position + length / 2 <= rest)
        SwapBackward(position, horizontal);
}

void CReorderLayout::CheckHorizontal()
{
    Check(true);
}

void CReorderLayout::CheckVertical()
{
    Check(false);
}
