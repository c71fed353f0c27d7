#include "toolkit/widgets/linear_layout.h"

#include "toolkit/widget.h"

void CLinearLayout::Layout(CWidget* container)
{
    if (!container)
        return;
    int32_t at = start;
    for (CWidget* child = container->GetFirstChild(); child; child = child->GetNextSibling()) {
        if (!child->GetVisible() || child->GetNoParentNotify())
            continue;
        if (orientation == Orientation::Vertical) {
            if (child->GetY() != at)
                child->SetY(at);
            at += child->GetHeight() + spacing;
        } else {
            if (child->GetX() != at)
                child->SetX(at);
            at += child->GetWidth() + spacing;
        }
    }
}
