#include "toolkit/widgets/linear_layout.h"

#include "toolkit/widget.h"

namespace {

// The order list stands for the children when it holds as many as there are, all of them its own: a child raised above
// its siblings to paint over them (an open popup) then keeps its place in the stack.
bool OrderHoldsChildren(const CLayoutManager& manager, const CWidget* container)
{
    size_t children = 0;
    for (const CWidget* child = container->GetFirstChild(); child; child = child->GetNextSibling())
        ++children;
    if (children == 0 || manager.OrderCount() != children)
        return false;
    for (size_t i = 0; i < children; ++i) {
        const CWidget* entry = manager.OrderAt(i);
        if (!entry || entry->GetParent() != container)
            return false;
    }
    return true;
}

} // namespace

void CLinearLayout::Layout(CWidget* container)
{
    if (!container)
        return;
    int32_t at = start;
    auto place = [&](CWidget* child) {
        if (!child->GetVisible() || child->GetNoParentNotify())
            return;
        if (orientation == Orientation::Vertical) {
            if (child->GetY() != at)
                child->SetY(at);
            at += child->GetHeight() + spacing;
        } else {
            if (child->GetX() != at)
                child->SetX(at);
            at += child->GetWidth() + spacing;
        }
    };
    if (OrderHoldsChildren(*this, container)) {
        for (size_t i = 0; i < OrderCount(); ++i)
            place(OrderAt(i));
        return;
    }
    for (CWidget* child = container->GetFirstChild(); child; child = child->GetNextSibling())
        place(child);
}
