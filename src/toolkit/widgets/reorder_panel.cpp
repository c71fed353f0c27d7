/*
 * Runs a list of items that can be dragged or walked by key inside a scroll view. The scroll view
 * holds one row widget, the row holds the items, and the reorder layout places them and measures
 * their extent. SetValue gives the items their ids out of the whole order; a release sorts the
 * items by position, writes the new sequence back into that order and reports it. Changes of the
 * children or the attributes come back through the size callbacks, which fit the row to the
 * layout's extent.
 */
#include "toolkit/widgets/reorder_panel.h"

#include "toolkit/application.h"
#include "toolkit/deferred_call.h"
#include "toolkit/widgets/theme.h"

#include <algorithm>

namespace {

// Keeps the panel's size in step with its row.
class CSizeSyncCall : public CDeferredCall {
public:
    explicit CSizeSyncCall(CReorderPanel* panel) : panel{panel} {}
    void Run() override
    {
        // The panel is held by a plain pointer and may already have lost its frame; then there is
        // nothing to size.
        if (!panel->GetWidget())
            return;
        if (panel->IsVertical())
            panel->OnHeightChanged();
        else
            panel->OnWidthChanged();
    }

private:
    CReorderPanel* panel;
};

bool ContainsId(const Vector<uint16_t>& ids, uint32_t id)
{
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

} // namespace

CReorderPanel::CReorderPanel(CWidget* parent) : CSetupItemWidget{parent}
{
    scrollView = new CScrollView(GetContent(), CScrollView::Mode::Both);
    if (!scrollView || !scrollView->GetWidget())
        return;
    // The creator's reference is given up here, so the member is a plain pointer that does not
    // keep the scroll view alive. The row goes in only after the scroll view is known to have a
    // widget.
    scrollView->Release();
    row = new CWidget(scrollView->GetWidget());
    if (!row)
        return;
    scrollView->GetWidget()->NotifyChildAdded(row);
    layout = new CReorderLayout;
    if (layout) {
        row->SetLayoutManager(layout);
        layout->Release();
    }
    scrollView->SetContent(row);
}

void CReorderPanel::ApplyAttributes(const LAYOUT_ATTRIBUTE* list)
{
    CSetupItemWidget::ApplyAttributes(list);
    CWidget* frame = GetWidget();
    CWidget* view = scrollView ? scrollView->GetWidget() : nullptr;
    if (!frame || !view || !row || !layout)
        return;
    // Parameter 0 makes a row only when it is 1; other values give a column. The extra size from
    // parameter 1 widens a column or heightens a row, that is, it goes across the axis of the
    // items.
    vertical = GetLayoutParameter(0) != 1;
    const int32_t extra = GetLayoutParameter(1);
    layout->SetOrientation(vertical ? CReorderLayout::Column : CReorderLayout::Row);
    layout->SetStart(vertical ? ScaleY(GetLayoutParameter(6)) : ScaleX(GetLayoutParameter(6)));
    layout->SetSpacing(vertical ? ScaleY(GetLayoutParameter(7)) : ScaleX(GetLayoutParameter(7)));
    const int32_t width = frame->GetWidth() + (vertical ? extra : 0);
    const int32_t height = frame->GetHeight() + (vertical ? 0 : extra);
    for (CWidget* widget : {GetContent(), view, row}) {
        if (!widget)
            continue;
        widget->SetWidth(width);
        widget->SetHeight(height);
    }
    if (auto* call = new CSizeSyncCall(this)) {
        row->AddListener(call, WIDGET_CHILDREN_CHANGED);
        call->Release();
    }
    // The layout runs before the size callbacks because they read its extent.
    layout->Layout(row);
    // -2 differs from the unset extent of -1 and from any extent of zero or more, so the next size
    // callback applies the extent even if it has not changed.
    lastExtent = -2;
    if (vertical)
        OnHeightChanged();
    else
        OnWidthChanged();
}

void CReorderPanel::SetValue(void* data, size_t length)
{
    CSetupItemWidget::SetValue(data, length);
    const auto* array = static_cast<const OPTION_ARRAY*>(data);
    if (!array || length < sizeof(OPTION_ARRAY) || array->kind != LayoutKind::OptionArray || !array->entries || !row)
        return;
    order = {};
    if (!order.AppendRange({static_cast<const uint16_t*>(array->entries), array->count}))
        return;
    // An item that already names an entry keeps it; the others take the entries no item names, in turn.
    Vector<uint16_t> taken;
    // The first pass collects the entries already in use, so that the second cannot hand one out
    // twice. An id of 0 counts as no id. With the order 5, 7, 9 and items with ids 7 and 0, the
    // second item gets 5, and 9 stays without an item.
    for (CWidget* child = row->GetFirstChild(); child; child = child->GetNextSibling()) {
        if (child->GetId() != 0 && ContainsId(order, child->GetId()))
            (void)taken.Append(static_cast<uint16_t>(child->GetId()));
    }
    size_t next = 0;
    for (CWidget* child = row->GetFirstChild(); child; child = child->GetNextSibling()) {
        if (child->GetId() != 0 && ContainsId(order, child->GetId()))
            continue;
        while (next < order.size() && ContainsId(taken, order[next]))
            ++next;
        // More items than free entries: the remaining items keep the ids they have.
        if (next == order.size())
            break;
        child->SetId(order[next]);
        (void)taken.Append(order[next++]);
    }
}

// Places the children afresh and takes the row back to the origin, which also undoes any
// scrolling.
void CReorderPanel::ResetLayout()
{
    if (!row || !layout)
        return;
    layout->Layout(row);
    row->SetX(0);
    row->SetY(0);
}

// Takes the new sequence from where the items stand on screen, then carries it into the child
// order, the focus order and the stored ids, in that sequence. The caller makes sure that row and
// layout exist.
void CReorderPanel::Reorder()
{
    Vector<CWidget*> children;
    for (CWidget* child = row->GetFirstChild(); child; child = child->GetNextSibling()) {
        // Leaving here is harmless to the order, as nothing has been changed yet.
        if (!children.Append(child))
            return;
    }
    // A stable insertion sort: the rows are few, and the image has no allocator for a merge buffer.
    const auto placedBefore = [this](const CWidget* a, const CWidget* b) {
        return vertical ? a->GetY() < b->GetY() : a->GetX() < b->GetX();
    };
    for (size_t i = 1; i < children.size(); ++i) {
        CWidget* moving = children[i];
        size_t j = i;
        // The comparison is strict, so items at the same position keep their relative order.
        for (; j > 0 && placedBefore(moving, children[j - 1]); --j)
            children[j] = children[j - 1];
        children[j] = moving;
    }
    // Child order becomes place order, through the layout's order list.
    for (CWidget* child : children)
        layout->RemoveFromOrder(child);
    // The items are taken out of the list before the first goes back in, so the appends alone
    // decide their order there.
    for (CWidget* child : children)
        layout->AppendToOrder(child);
    layout->ApplyOrder(row);
    // Walking by key must follow the new order as well.
    MoveFocusRun(children.data(), children.size());
    // The items' entries of the whole order take the items' new order; the others stay where they are.
    Vector<uint16_t> before;
    // The loop below overwrites the order while it still has to ask which ids were in it, so it
    // asks a copy. With the order 1, 2, 3, 4 and items now placed 4, 2, the result is 1, 4, 3, 2.
    // After the first write the id 2 is gone from the order itself, and without the copy that item
    // would be passed over.
    if (!before.AppendRange({order.data(), order.size()}))
        return;
    size_t next = 0;
    for (uint16_t& entry : order) {
        const bool ofAnItem = std::any_of(children.begin(), children.end(),
                                          [entry](const CWidget* child) { return child->GetId() == entry; });
        if (!ofAnItem)
            continue;
        while (next < children.size() && !ContainsId(before, children[next]->GetId()))
            ++next;
        if (next < children.size())
            entry = static_cast<uint16_t>(children[next++]->GetId());
    }
}

void CReorderPanel::OnRelease(const PointerEvent& event)
{
    CSetupItemWidget::OnRelease(event);
    if (!row || !row->GetFirstChild() || !layout)
        return;
    // Holds the panel through the callback at the end of this method.
    ItemKeepAlive keep{this};
    // Reorder reads the children's positions, so the drag has to be settled first.
    layout->Settle();
    Reorder();
    // User data with all bits set means that the item wants no report.
    if (HasItemCallback() && GetUserData() != ~uint64_t{0}) {
        // Without a whole order given, the report is the items' ids.
        Vector<uint16_t> ids;
        if (order.empty()) {
            for (CWidget* child = row->GetFirstChild(); child; child = child->GetNextSibling())
                (void)ids.Append(static_cast<uint16_t>(child->GetId()));
        }
        // The callback gets a bare pointer without a count. The array is either the panel's own
        // order, which a later drag rewrites, or a local that ends with this call, so a receiver
        // that needs it longer must copy it.
        CallItem(ITEM_EVENT_ACTIVATED, order.empty() ? ids.data() : order.data());
    }
}

// Scrolls by moving the row rather than the item. Side 1 brings the item's leading edge into the
// viewport and side 2 its trailing edge, with the item spacing left as a margin.
void CReorderPanel::Reveal(CWidget* item, int32_t side)
{
    const int32_t margin = vertical ? ScaleY(GetLayoutParameter(7)) : ScaleX(GetLayoutParameter(7));
    AnimateMove(row, item, GetContent(), margin, vertical ? 0 : 1, side);
}

// Moves the focus one item on. It reports the key as taken even when there is nowhere to go, since
// the event has then been offered to the parent instead.
bool CReorderPanel::Step(bool backward)
{
    CWidget* frame = GetWidget();
    CWidget* viewport = GetContent();
    if (!frame || !viewport || !row)
        return true;
    CWidget* current = frame->GetDefaultFocus();
    // The search starts at the sibling, not at the current item, which would otherwise be found
    // again.
    CWidget* from = current ? (backward ? current->GetPrevSibling() : current->GetNextSibling()) : nullptr;
    CWidget* candidate =
        from ? (backward ? frame->FindPreviousFocusable(from) : frame->FindNextFocusable(from)) : nullptr;
    if (!candidate) {
        if (passUp)
            frame->SendEventUp(backward ? WIDGET_EVENT_UP : WIDGET_EVENT_DOWN);
        return true;
    }
    if (row->Contains(candidate)) {
        const int32_t start = vertical ? candidate->GetScreenY() : candidate->GetScreenX();
        const int32_t length = vertical ? candidate->GetHeight() : candidate->GetWidth();
        const int32_t viewStart = vertical ? viewport->GetScreenY() : viewport->GetScreenX();
        const int32_t viewLength = vertical ? viewport->GetHeight() : viewport->GetWidth();
        // Only an item that sticks out on the side being walked towards is scrolled to. With a
        // viewport from 100 to 300, an item at 290 that is 30 long ends at 320 and is revealed by
        // its trailing edge.
        if (backward && start < viewStart)
            Reveal(candidate, 1);
        else if (!backward && start + length > viewStart + viewLength)
            Reveal(candidate, 2);
    }
    CApplication::GetInstance()->SetFocus(candidate);
    return true;
}

bool CReorderPanel::OnKeyAction(CONTROL_ACTION action)
{
    using enum CONTROL_ACTION;
    ItemKeepAlive keep{this};
    switch (action) {
    case Left:
    case Up:
        return Step(true);
    case Right:
    case Down:
        return Step(false);
    case Home:
    case End: {
        CWidget* found = QueryFocus(action == Home ? 6 : 5);
        if (!found)
            return false;
        CApplication::GetInstance()->SetFocus(found);
        // Home reveals the first child even if the focus lands on a later one, so that leading
        // items without focus come into view too.
        CWidget* target = action == Home ? (row ? row->GetFirstChild() : nullptr) : found;
        if (target && row->Contains(target))
            Reveal(target, action == Home ? 1 : 2);
        return true;
    }
    default:
        return false;
    }
}

void CReorderPanel::OnWidgetEvent(uint32_t code)
{
    CWidget* frame = GetWidget();
    if (!frame)
        return;
    ItemKeepAlive keep{this};
    // The keys along the panel's axis walk it; those across it go up.
    using enum CONTROL_ACTION;
    if (vertical ? TakeNavigationEvent(code, {Up, Down, PageUp, PageDown, Home, End})
                 : TakeNavigationEvent(code, {Left, Right}))
        return;
    switch (code) {
    case WIDGET_EVENT_FOCUS_IN:
        TakeFocusIn(true);
        return;
    // The loss of focus by an item ends here and is not passed up.
    case WIDGET_EVENT_FOCUS_OUT:
        return;
    default:
        frame->SendEventUp(code);
        return;
    }
}

void CReorderPanel::OnWidthChanged()
{
    CWidget* frame = GetWidget();
    CWidget* content = GetContent();
    if (!frame || !content || !layout || !row || !scrollView->GetWidget())
        return;
    content->SetWidth(frame->GetWidth() - 2 * GetContentInsetX());
    if (vertical || layout->GetExtent() == lastExtent)
        return;
    lastExtent = layout->GetExtent();
    if (lastExtent < 0)
        content->SetWidth(0);
    // The row takes the full extent while the scroll view takes the visible width; the difference
    // is what can be scrolled. A negative extent means that no layout has run yet, and the row
    // collapses to 0.
    row->SetWidth(std::max(lastExtent, 0));
    scrollView->GetWidget()->SetWidth(content->GetWidth());
}

void CReorderPanel::OnHeightChanged()
{
    CWidget* frame = GetWidget();
    CWidget* content = GetContent();
    if (!frame || !content || !layout || !row || !scrollView->GetWidget())
        return;
    content->SetHeight(frame->GetHeight() - 2 * GetContentInsetY());
    if (!vertical) {
        // A row is as high as its panel.
        scrollView->GetWidget()->SetHeight(content->GetHeight());
        row->SetHeight(content->GetHeight());
        return;
    }
    // Only the row's height hangs on the extent. The scroll view below follows the content's
    // height on each call, even when the extent is the same.
    if (layout->GetExtent() != lastExtent) {
        lastExtent = layout->GetExtent();
        if (lastExtent < 0)
            content->SetHeight(0);
        row->SetHeight(std::max(lastExtent, 0));
    }
    scrollView->GetWidget()->SetHeight(content->GetHeight());
}
