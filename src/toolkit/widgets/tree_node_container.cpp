#include "toolkit/widgets/tree_node_container.h"

#include "toolkit/application.h"
#include "toolkit/deferred_call.h"
#include "toolkit/image_cache.h"
#include "toolkit/widgets/theme.h"
#include "toolkit/widgets/vertical_list_container.h"

const ClassTag CTreeNodeContainer::Tag[] = u"CTreeNodeContainer";

namespace {

constexpr uint32_t FocusedRowColour = Theme::Raised;
constexpr uint32_t HoveredRowColour = Theme::Panel;

// Runs the node's height change whenever its rows change.
class CHeightChangedCall : public CDeferredCall {
public:
    explicit CHeightChangedCall(CComponent* node) : node{node} {}
    void Run() override
    {
        if (node && node->GetWidget())
            node->OnHeightChanged();
    }

private:
    CComponent* node;
};

CComponent* OwnedAncestor(const CWidget* widget, const ClassTag* tag)
{
    for (CWidget* ancestor = widget ? widget->GetParent() : nullptr; ancestor; ancestor = ancestor->GetParent()) {
        if (ancestor->GetOwner() && ancestor->GetOwner()->IsClass(tag))
            return ancestor->GetOwner();
    }
    return nullptr;
}

} // namespace

CTreeNodeContainer::CTreeNodeContainer(CWidget* parent) : CSetupItemWidget{parent}
{
    SetClassTag(Tag);
    CWidget* content = GetContent();
    if (!content)
        return;
    rows = new CWidget(content);
    if (!rows)
        return;
    label = new CTextLabel(rows);
    if (label) {
        label->Release();
        label->fontSize = ScaleY(Theme::TextSize);
        label->verticalAlignment = 1;
        label->multiLine = false;
        if (CWidget* widget = label->GetWidget()) {
            widget->SetForegroundColor(Theme::Text);
            widget->SetAutoWidth(true);
            widget->SetHeight(RowHeight);
        }
    }
    layout = new CTreeLayout;
    if (layout) {
        rows->SetLayoutManager(layout);
        layout->Release();
        if (label)
            layout->AppendToOrder(label->GetWidget());
    }
    content->SetClipChildren(true);
}

CTreeNodeContainer* CTreeNodeContainer::NodeOf(const CWidget* widget)
{
    CComponent* owner = widget ? widget->GetOwner() : nullptr;
    return owner && owner->IsClass(Tag) ? static_cast<CTreeNodeContainer*>(owner) : nullptr;
}

CSetupItemWidget* CTreeNodeContainer::FindEnclosingList() const
{
    return static_cast<CVerticalListContainer*>(OwnedAncestor(GetWidget(), CVerticalListContainer::Tag));
}

CTreeNodeContainer* CTreeNodeContainer::FindEnclosingTreeNode() const
{
    return static_cast<CTreeNodeContainer*>(OwnedAncestor(GetWidget(), Tag));
}

void CTreeNodeContainer::ApplyAttributes(const LAYOUT_ATTRIBUTE* list)
{
    CSetupItemWidget::ApplyAttributes(list);
    CWidget* frame = GetWidget();
    CWidget* widget = label ? label->GetWidget() : nullptr;
    if (!frame || !widget || !rows)
        return;
    for (const auto& node : AttributeNodes{list}) {
        if (ApplyLabelPlacement(widget, node))
            continue;
        switch (static_cast<uint32_t>(node.code)) {
        case 348:
            expandable = node.Flag();
            break;
        case 599:
            expandedIcon = node.Word();
            break;
        case 600:
            collapsedIcon = node.Word();
            break;
        case 602:
            hoverIcon = node.Word();
            break;
        case 603:
            hotHoverIcon = node.Word();
            break;
        default:
            break;
        }
    }
    label->fontId = GetFontGuid();
    if (GetFontSize() != 0) {
        label->fontSize = static_cast<int32_t>(GetFontSize());
        widget->SetHeight(RowHeight);
    }
    if (layout) {
        layout->SetMargin(ScaleX(GetLayoutParameter(2)));
        layout->SetStart(ScaleY(GetLayoutParameter(3)));
        layout->SetParameter5(ScaleX(GetLayoutParameter(4)));
        layout->SetSpacing(ScaleY(GetLayoutParameter(5)));
        layout->Layout(rows);
    }
    if (frame->GetAutoHeight()) {
        rows->SetAutoHeight(true);
        if (auto* call = new CHeightChangedCall(this)) {
            rows->AddListener(call, WIDGET_CHILDREN_CHANGED);
            call->Release();
        }
        OnHeightChanged();
    } else if (GetContent()) {
        GetContent()->SetHeight(frame->GetHeight());
        rows->SetHeight(frame->GetHeight());
    }
}

void CTreeNodeContainer::SetValue(void* data, size_t length)
{
    CSetupItemWidget::SetValue(data, length);
    if (!data || !label)
        return;
    WideString shown = ItemValueToText({GetValueData(), GetValueLength()}, GetValueKind());
    if (!shown)
        return;
    text = std::move(shown);
    label->SetText(text.CStr());
}

void CTreeNodeContainer::Show(bool on)
{
    if (!rows)
        return;
    for (CWidget* child = rows->GetFirstChild() ? rows->GetFirstChild()->GetNextSibling() : nullptr; child;
         child = child->GetNextSibling()) {
        const CTreeNodeContainer* node = NodeOf(child);
        if (node && node->excluded)
            continue;
        child->SetAcceptsPointer(on);
        child->SetNoParentNotify(!on);
        child->SetVisible(on);
    }
    expanded = on;
    if (layout)
        layout->Layout(rows);
    OnHeightChanged();
}

void CTreeNodeContainer::Expand()
{
    Show(true);
}

void CTreeNodeContainer::Collapse()
{
    Show(false);
}

void CTreeNodeContainer::SetItemState(ItemState state)
{
    CSetupItemWidget::SetItemState(state);
    CWidget* frame = GetWidget();
    if (!frame)
        return;
    const bool root = !FindEnclosingTreeNode();
    if (state == ItemState::Normal && root) {
        excluded = false;
        frame->SetVisible(true);
        frame->SetAcceptsPointer(true);
        frame->SetNoParentNotify(false);
    } else {
        excluded = state != ItemState::Normal;
        frame->SetVisible(false);
        frame->SetAcceptsPointer(false);
        frame->SetNoParentNotify(true);
    }
    expanded = false;
}

bool CTreeNodeContainer::HasChildRows() const
{
    return layout && layout->OrderCount() > 1;
}

namespace {

bool Qualifies(const CWidget* row)
{
    const CTreeNodeContainer* node = CTreeNodeContainer::NodeOf(row);
    return row->GetHeight() != 0 && node && !node->IsExcluded();
}

} // namespace

CWidget* CTreeNodeContainer::FindPreviousRow(bool fromItself) const
{
    CWidget* frame = GetWidget();
    if (!frame)
        return nullptr;
    for (CWidget* row = fromItself ? frame : frame->GetPrevSibling(); row; row = row->GetPrevSibling()) {
        if (!Qualifies(row))
            continue;
        const CTreeNodeContainer* node = NodeOf(row);
        if (node->expanded && node->expandable && node->HasChildRows() && node->rows->GetLastChild()) {
            if (const CTreeNodeContainer* last = NodeOf(node->rows->GetLastChild())) {
                if (CWidget* found = last->FindPreviousRow(true))
                    return found;
            }
        }
        return row;
    }
    const CTreeNodeContainer* parent = FindEnclosingTreeNode();
    return parent ? parent->GetWidget() : nullptr;
}

CWidget* CTreeNodeContainer::FindNextRow(bool childrenFirst) const
{
    CWidget* frame = GetWidget();
    if (!frame)
        return nullptr;
    if (childrenFirst && !excluded && expanded && expandable && HasChildRows()) {
        for (CWidget* row = rows->GetFirstChild(); row; row = row->GetNextSibling()) {
            if (Qualifies(row))
                return row;
        }
    }
    for (const CTreeNodeContainer* node = this; node; node = node->FindEnclosingTreeNode()) {
        for (CWidget* row = node->GetWidget()->GetNextSibling(); row; row = row->GetNextSibling()) {
            if (Qualifies(row))
                return row;
        }
    }
    return nullptr;
}

void CTreeNodeContainer::ScrollIntoView()
{
    CSetupItemWidget* list = FindEnclosingList();
    CWidget* frame = GetWidget();
    CWidget* content = list ? list->GetContentWidget() : nullptr;
    CWidget* viewport = list ? list->GetContent() : nullptr;
    if (!frame || !content || !viewport)
        return;
    if (viewport->GetHeight() + viewport->GetScreenY() < frame->GetScreenY() + RowHeight)
        content->SetY(content->GetY() + viewport->GetHeight() - RowHeight - frame->GetScreenY() +
                      viewport->GetScreenY());
    else if (frame->GetScreenY() < viewport->GetScreenY())
        content->SetY(content->GetY() - frame->GetScreenY() + viewport->GetScreenY());
}

void CTreeNodeContainer::OnFocusIn()
{
    CSetupItemWidget::OnFocusIn();
    ScrollIntoView();
    if (GetWidget())
        GetWidget()->Invalidate();
    // The page shows what the focused row stands for, such as its help text.
    if (CanReportToItem()) {
        uint32_t selected = ITEM_EVENT_SELECTED;
        CallItem(ITEM_EVENT_SELECTED, &selected);
    }
}

void CTreeNodeContainer::OnFocusOut()
{
    CSetupItemWidget::OnFocusOut();
    if (GetWidget())
        GetWidget()->Invalidate();
}

void CTreeNodeContainer::FireConfirm()
{
    if (!CanReportToItem())
        return;
    uint32_t none = 0;
    CallItem(ITEM_EVENT_ACTIVATED, &none);
}

bool CTreeNodeContainer::Page(bool up)
{
    CSetupItemWidget* list = FindEnclosingList();
    CWidget* content = list ? list->GetContentWidget() : nullptr;
    CWidget* viewport = list ? list->GetContent() : nullptr;
    if (!content || !viewport)
        return true;
    int32_t page = 0;
    if (up) {
        if (content->GetY() == 0)
            return true;
        page = std::min(-content->GetY(), viewport->GetHeight());
    } else {
        const int32_t rest = content->GetHeight() + content->GetY() - viewport->GetHeight();
        if (rest <= 0)
            return true;
        page = std::min(rest, viewport->GetHeight());
    }
    const int32_t startY = content->GetY();
    const CTreeNodeContainer* node = this;
    // Each step takes one row; a tree has no more rows than widgets, so the walk ends.
    while (node) {
        CWidget* row = up ? node->FindPreviousRow(false) : node->FindNextRow(true);
        if (!row)
            break;
        const Ref<CWidget> hold{row};
        CApplication::GetInstance()->SetFocus(row);
        CDeferredCallList::GetInstance()->RunPending();
        if (up ? content->GetY() - startY >= page : startY - content->GetY() >= page)
            break;
        node = NodeOf(row);
    }
    return true;
}

bool CTreeNodeContainer::OnKeyAction(CONTROL_ACTION action)
{
    using enum CONTROL_ACTION;
    ItemKeepAlive keep{this};
    switch (action) {
    case Left:
        if (!expandable)
            return CSetupItemWidget::OnKeyAction(action);
        Collapse();
        return true;
    case Right:
        if (!expandable)
            return CSetupItemWidget::OnKeyAction(action);
        Expand();
        return true;
    case Up:
        if (CWidget* row = FindPreviousRow(false))
            CApplication::GetInstance()->SetFocus(row);
        return true;
    case Down:
        if (CWidget* row = FindNextRow(true))
            CApplication::GetInstance()->SetFocus(row);
        return true;
    case PageUp:
        return Page(true);
    case PageDown:
        return Page(false);
    case NextField:
        DeliverUp(WIDGET_EVENT_TAB);
        return true;
    case Select:
        FireConfirm();
        return true;
    default:
        return false;
    }
}

void CTreeNodeContainer::OnClick(const PointerEvent& event)
{
    ItemKeepAlive keep{this};
    const int32_t width = GetContent() ? GetContent()->GetWidth() : 0;
    if (event.x > ToggleZone) {
        if (width - RowHeight < event.x && event.x <= width && event.y >= 1 && event.y <= RowHeight &&
            HasItemCallback())
            FireConfirm();
    } else if (expandable) {
        if (expanded)
            Collapse();
        else
            Expand();
    }
}

void CTreeNodeContainer::OnPointerEnter(const PointerEvent& event)
{
    if (itemState != ItemState::Normal)
        return;
    const int32_t width = GetContent() ? GetContent()->GetWidth() : 0;
    const bool hot = width - 15 < event.x && event.x <= width - 5 && event.y >= 7 && event.y <= 21;
    if (hot == iconHot && hovered)
        return;
    iconHot = hot;
    hovered = false;
    CSetupItemWidget::OnPointerEnter(event);
    if (GetWidget())
        GetWidget()->Invalidate();
}

void CTreeNodeContainer::OnPointerLeave(const PointerEvent& event)
{
    if (itemState != ItemState::Normal)
        return;
    iconHot = false;
    CSetupItemWidget::OnPointerLeave(event);
    if (GetWidget())
        GetWidget()->Invalidate();
}

void CTreeNodeContainer::Paint(gfx::Canvas& canvas)
{
    CFramedPanel::Paint(canvas);
    const int32_t width = GetContent() ? GetContent()->GetWidth() : 0;
    if (focused || hovered) {
        gfx::Paint paint;
        paint.color = focused ? FocusedRowColour : HoveredRowColour;
        canvas.DrawRect({0, 0, static_cast<float>(width), static_cast<float>(RowHeight)}, paint);
    }
    const auto draw = [&](uint16_t id, bool atRight) {
        const gfx::Bitmap* icon = CImageCache::GetInstance()->GetByImageId(stateImages[0].package, 0, id);
        if (!icon || !icon->HasPixels())
            return;
        const int32_t x = atRight ? width - 5 - icon->Width() : 0;
        const int32_t y = 11 - icon->Height() / 2;
        canvas.DrawBitmap(*icon, static_cast<float>(x), static_cast<float>(y));
    };
    if (hovered && hoverIcon != 0 && hotHoverIcon != 0)
        draw(iconHot ? hotHoverIcon : hoverIcon, true);
    if (expandable) {
        const uint16_t id = expanded ? expandedIcon : collapsedIcon;
        if (id != 0) {
            draw(id, false);
        } else {
            // Without icons the node draws a small triangle: pointing right when closed, down when open.
            gfx::Paint paint;
            paint.antiAlias = true;
            paint.color = focused ? Theme::Accent : Theme::Dim;
            paint.style = gfx::PaintStyle::Stroke;
            paint.strokeWidth = 2;
            const gfx::Point closed[] = {{7, 7}, {12, 11.5f}, {7, 16}};
            const gfx::Point open[] = {{5, 9}, {9.5f, 14}, {14, 9}};
            canvas.DrawPolyline(expanded ? std::span<const gfx::Point>{open} : std::span<const gfx::Point>{closed},
                                paint);
        }
    }
}

void CTreeNodeContainer::OnWidthChanged()
{
    CWidget* frame = GetWidget();
    CWidget* content = GetContent();
    if (!frame || !content || !rows)
        return;
    content->SetWidth(frame->GetWidth() - 2 * GetContentInsetX());
    if (frame->GetParent())
        content->SetWidth(frame->GetParent()->GetWidth() - CTreeLayout::ChildIndent);
    rows->SetWidth(content->GetWidth());
}

void CTreeNodeContainer::OnHeightChanged()
{
    CWidget* frame = GetWidget();
    CWidget* content = GetContent();
    if (!frame || !content || !rows || !layout)
        return;
    if (rows->GetAutoHeight()) {
        if (layout->GetContentHeight() != appliedHeight) {
            appliedHeight = layout->GetContentHeight();
            const int32_t height = std::max(appliedHeight, 0);
            content->SetHeight(height);
            rows->SetHeight(height);
            frame->SetHeight(height + 2 * GetContentInsetY());
        }
        return;
    }
    content->SetHeight(frame->GetHeight() - 2 * GetContentInsetY());
    rows->SetHeight(content->GetHeight());
}

void CTreeNodeContainer::OnWidgetEvent(uint32_t code)
{
    CWidget* frame = GetWidget();
    if (!frame)
        return;
    ItemKeepAlive keep{this};
    using enum CONTROL_ACTION;
    if (TakeNavigationEvent(code, {Up, Down}))
        return;
    switch (code) {
    case WIDGET_EVENT_RELAYOUT:
        ReorderParent();
        frame->SendEventUp(code);
        return;
    case WIDGET_EVENT_SHOW_FOCUSED:
    case WIDGET_EVENT_TAB:
        frame->SendEventUp(code);
        return;
    case WIDGET_EVENT_COLLAPSE_ALL:
    case WIDGET_EVENT_EXPAND_ALL: {
        CSetupItemWidget* list = FindEnclosingList();
        CWidget* content = list ? list->GetContentWidget() : nullptr;
        CWidget* first = content ? content->GetFirstChild() : nullptr;
        while (first && !first->GetVisible())
            first = first->GetNextSibling();
        if (first == frame)
            frame->OnFocusIn();
        if (code == WIDGET_EVENT_EXPAND_ALL)
            Expand();
        else
            Collapse();
        frame->Invalidate();
        return;
    }
    case WIDGET_EVENT_FOCUS_IN:
        TakeFocusIn(false);
        return;
    default:
        return;
    }
}
