/*
 * Stacks a container's visible children in one pass, all at the same indent, and records the
 * height they take.
 */
#include "toolkit/widgets/tree_layout.h"

#include "toolkit/widget.h"

#include <algorithm>

void CTreeLayout::Layout(CWidget* container)
{
    if (!container)
        return;
    int32_t y = start;
    int32_t top = 0, bottom = 0;
    bool any = false;
    for (CWidget* child = container->GetFirstChild(); child; child = child->GetNextSibling()) {
        if (!child->GetVisible())
            continue;
        const int32_t x = indent + ChildIndent;
        if (child->GetX() != x)
            child->SetX(x);
        if (child->GetY() != y)
            child->SetY(y);
        top = any ? std::min(top, y) : y;
        bottom = any ? std::max(bottom, y + child->GetHeight()) : y + child->GetHeight();
        any = true;
        y += child->GetHeight() + spacing;
    }
    if (container->GetFirstChild() && !container->GetFirstChild()->GetVisible())
        top = 0;
    // Two visible rows 20 high, with start 5 and spacing 2, reach from 5 to 47: 42 plus 10 gives
    // 52.
    contentHeight = bottom - top + (bottom != top ? 2 * start : 0);
}
