#include "toolkit/widgets/pack_layout.h"

#include "common/vector.h"
#include "toolkit/widget.h"

namespace {

struct Placed {
    int32_t left, top, right, bottom;

    bool Overlaps(int32_t x, int32_t y, int32_t width, int32_t height) const
    {
        // Edges that only touch do not overlap.
        return x < right && left < x + width && y < bottom && top < y + height;
    }
};

} // namespace

void CPackLayout::Layout(CWidget* container)
{
    if (!container)
        return;
    const bool fromEnd = mode == FromBottomRight;
    const auto first = [&] { return fromEnd ? container->GetLastChild() : container->GetFirstChild(); };
    const auto next = [&](CWidget* child) { return fromEnd ? child->GetPrevSibling() : child->GetNextSibling(); };
    Vector<Placed> placed;
    const auto place = [&](const CWidget* child) {
        (void)placed.Append(
            {child->GetX(), child->GetY(), child->GetX() + child->GetWidth(), child->GetY() + child->GetHeight()});
    };
    for (CWidget* child = first(); child; child = next(child)) {
        if (child->GetNoParentNotify())
            place(child);
    }
    for (CWidget* child = first(); child; child = next(child)) {
        if (child->GetNoParentNotify())
            continue;
        const int32_t width = child->GetWidth();
        const int32_t height = child->GetHeight();
        int32_t x = fromEnd ? container->GetWidth() - width - 10 : startX;
        int32_t y = fromEnd ? container->GetHeight() - height : startY;
        // Each move passes the first placed rectangle in the way, so the walk ends after as many moves.
        for (size_t moves = 0; moves <= placed.size(); ++moves) {
            const Placed* hit = nullptr;
            for (const Placed& r : placed) {
                if (r.Overlaps(x, y, width, height)) {
                    hit = &r;
                    break;
                }
            }
            if (!hit)
                break;
            if (fromEnd) {
                x = hit->left - width - 15;
                if (x < 0) {
                    x = startX;
                    y = hit->bottom + spacingY;
                }
            } else {
                x = hit->right + spacingX;
                if (container->GetWidth() < x + width) {
                    x = startX;
                    y = hit->bottom + spacingY;
                }
            }
        }
        if (child->GetX() != x)
            child->SetX(x);
        if (child->GetY() != y)
            child->SetY(y);
        place(child);
    }
    int32_t top = 0, bottom = 0;
    bool any = false;
    for (CWidget* child = container->GetFirstChild(); child && child->GetVisible(); child = child->GetNextSibling()) {
        top = any ? std::min(top, child->GetY()) : child->GetY();
        bottom = any ? std::max(bottom, child->GetY() + child->GetHeight()) : child->GetY() + child->GetHeight();
        any = true;
    }
    contentHeight = top == bottom ? 0 : bottom - top + 2 * startY;
}
