/*
 * Maintains the widget tree and carries each change to those it concerns. Parents own children
 * through reference counts, while sibling, origin and focus links are plain pointers that removal
 * and destruction must clear. Screen positions are stored, not computed on demand, so a move
 * pushes new ones down through the children. A geometry change marks areas for the compositor,
 * then tells listeners and the owner component, and last the parent, which may resize itself, lay
 * out its children and pass the change further up. Pixel surfaces are made on first use and
 * dropped when the size changes.
 */
#include "toolkit/widget.h"

#include "toolkit/compositor.h"
#include "toolkit/image_cache.h"
#include "toolkit/layout_manager.h"
#include "toolkit/offscreen_canvas.h"
#include "toolkit/pointer_dispatcher.h"
#include "toolkit/timer_manager.h"

#include <algorithm>
#include <cstring>
#include <optional>

namespace {

// The listener table grows by this many entries at a time; a widget without listeners has no
// table.
constexpr uint32_t ListenerBlock = 100;

void AddDirtyRect(CWidget* widget)
{
    CCompositor::GetInstance()->AddDirtyRect(widget);
}

void InvalidateWidget(CWidget* widget)
{
    CCompositor::GetInstance()->InvalidateWidget(widget);
}

} // namespace

CWidget::CWidget(CWidget* newParent)
{
    if (newParent) {
        // AddChild reaches SetX and SetY through SetParent; during construction these run as
        // CWidget's own, not as an override in a derived class.
        newParent->AddChild(this);
        --referenceCount; // the parent holds the only reference
        backgroundColor = 0;
        // Copied once; a later colour change of the parent does not reach the child.
        foregroundColor = newParent->foregroundColor;
    }
}

CWidget::~CWidget()
{
    // Nothing may keep pointing at a widget that is gone.
    CPointerDispatcher::ForgetWidget(this);
    CCompositor::ForgetWidget(this);
    CTimerManager::ForgetWidget(this);
    // The manager goes before the children, so RemoveChild below has none to report to while the
    // widget is half gone.
    if (CLayoutManager* manager = std::exchange(layoutManager, nullptr))
        manager->Release();
    // RemoveChild unlinks the first child each time, so the loop ends. A child that someone else
    // still references lives on without a parent.
    while (firstChild)
        RemoveChild(firstChild);
    delete std::exchange(canvas, nullptr);
    delete std::exchange(cachedLayer, nullptr);
    if (parent)
        parent->Unlink(this);
    // The pointer is cleared first, so the component is called by a widget that no longer names it
    // as owner.
    if (CComponent* component = std::exchange(owner, nullptr))
        component->AttachWidget(nullptr);
    // Goes over the whole capacity, because removed listeners leave gaps between live ones.
    for (uint32_t i = 0; i < listenerCapacity; ++i) {
        if (listeners[i].listener)
            listeners[i].listener->Release();
    }
    FreePoolBuffer(listeners);
}

void CWidget::Release()
{
    if (--referenceCount == 0)
        delete this;
}

// Sets the pointer and the origin only. Child lists and reference counts are the business of
// AddChild and RemoveChild.
void CWidget::SetParent(CWidget* newParent)
{
    parent = newParent;
    // A subtree that may hold surfaces marks its new ancestors as well, which NoteCanvas relies on
    // when it stops early.
    if (canvasesBelow && newParent)
        newParent->NoteCanvas();
    // The parent's childOrigin applies only to a widget that has no origin yet and does not keep
    // its parent's. Otherwise positions count from the parent, or from the screen when there is
    // none.
    const bool useParent = !newParent || !newParent->childOrigin || origin || keepParentOrigin;
    SetOrigin(useParent ? newParent : newParent->childOrigin);
}

void CWidget::SetOwner(CComponent* component)
{
    owner = component;
    if (component)
        component->AttachWidget(this);
}

CWidget* CWidget::AddChild(CWidget* child)
{
    if (!child)
        return nullptr;
    // The child must not be in a list already: its sibling links are overwritten here without
    // mending the old neighbours.
    child->prevSibling = lastChild;
    child->nextSibling = nullptr;
    (lastChild ? lastChild->nextSibling : firstChild) = child;
    lastChild = child;
    child->SetParent(this);
    child->AddRef();
    return child;
}

// AddChild tells the layout manager nothing of the new child; this separate call does.
void CWidget::NotifyChildAdded(CWidget* child)
{
    if (layoutManager)
        layoutManager->OnChildAdded(this, child);
}

// A missing neighbour means the child was at that end of the list, so firstChild or lastChild
// moves instead. The parent pointer and the reference are left alone.
void CWidget::Unlink(CWidget* child)
{
    (child->prevSibling ? child->prevSibling->nextSibling : firstChild) = child->nextSibling;
    (child->nextSibling ? child->nextSibling->prevSibling : lastChild) = child->prevSibling;
    child->prevSibling = child->nextSibling = nullptr;
}

// The focus pointers of this widget and its ancestors must not outlive a subtree that leaves them.
void CWidget::ForgetInAncestors(const CWidget* leaving)
{
    for (CWidget* ancestor = this; ancestor; ancestor = ancestor->parent) {
        if (ancestor->defaultFocus && leaving->Contains(ancestor->defaultFocus))
            ancestor->defaultFocus = nullptr;
        if (ancestor->activeFocusChild && leaving->Contains(ancestor->activeFocusChild))
            ancestor->activeFocusChild = nullptr;
    }
}

// The manager hears of the removal while the child still lives; the last reference goes after that.
void CWidget::RemoveChild(CWidget* child)
{
    if (!child || child->parent != this)
        return;
    // Must come before SetParent(nullptr), which takes away the origin and so changes the screen
    // position the old pixels are found by.
    child->AddDirtyArea();
    ForgetInAncestors(child);
    Unlink(child);
    child->SetParent(nullptr);
    if (layoutManager)
        layoutManager->OnChildRemoved(this, child);
    // Gives back the reference AddChild took, which may delete the child.
    child->Release();
}

void CWidget::MoveChildToEnd(CWidget* child)
{
    if (!child || child->parent != this || child == lastChild)
        return;
    // Unlink also clears both sibling links, so the child is a proper list end once the one link
    // below is set.
    Unlink(child);
    child->prevSibling = lastChild;
    (lastChild ? lastChild->nextSibling : firstChild) = child;
    lastChild = child;
}

void CWidget::MoveChildToStart(CWidget* child)
{
    if (!child || child->parent != this || child == firstChild)
        return;
    Unlink(child);
    child->nextSibling = firstChild;
    (firstChild ? firstChild->prevSibling : lastChild) = child;
    firstChild = child;
}

void CWidget::BringToFront()
{
    if (!parent)
        return;
    parent->MoveChildToEnd(this);
    // Sent even when the widget was already the last child.
    NotifyListeners(WIDGET_RAISED);
}

void CWidget::SendToBack()
{
    if (parent)
        parent->MoveChildToStart(this);
}

CWidget* CWidget::FindById(uint32_t wanted)
{
    if (id == wanted)
        return this;
    // Searches depth first in list order, so with duplicate ids the first one met wins.
    for (CWidget* child = firstChild; child; child = child->nextSibling) {
        if (CWidget* found = child->FindById(wanted))
            return found;
    }
    return nullptr;
}

bool CWidget::Contains(const CWidget* widget) const
{
    // Climbs from the other widget, so the cost is its depth, not the size of this subtree. Null
    // is contained in nothing.
    for (; widget; widget = widget->parent) {
        if (widget == this)
            return true;
    }
    return false;
}

CLayoutManager* CWidget::SetLayoutManager(CLayoutManager* manager)
{
    // Null leaves the current manager in place; it does not remove it.
    if (!manager || manager == layoutManager)
        return layoutManager;
    manager->AddRef();
    if (CLayoutManager* old = std::exchange(layoutManager, manager))
        old->Release();
    manager->Layout(this);
    return layoutManager;
}

gfx::Rect CWidget::GetScreenRect() const
{
    // Rotation and scale are not taken into account.
    return gfx::Rect::Sized(float(screenX), float(screenY), float(width), float(height));
}

bool CWidget::ContainsPoint(int32_t px, int32_t py) const
{
    // The right and bottom edges are outside: at screenX 10 with width 5, columns 10 to 14 count.
    // A widget of zero width or height contains no point.
    return screenX <= px && px < screenX + width && screenY <= py && py < screenY + height;
}

void CWidget::SetOrigin(CWidget* widget)
{
    origin = widget;
    InvalidateWidget(this);
    // Setting the unchanged coordinates recomputes the screen position from the new origin and
    // carries it down to the children.
    SetX(x);
    SetY(y);
}

// Both axes work alike; the members passed name the axis.
void CWidget::UpdateScreenPosition(int32_t CWidget::*position, int32_t CWidget::*screen)
{
    // With the origin at screen 100 and a position of 20 this gives 120; without an origin, 20.
    const int32_t moved = origin ? origin->*screen + this->*position : this->*position;
    if (moved != this->*screen) {
        AddDirtyRect(this);
        this->*screen = moved;
        AddDirtyRect(this);
    }
    // Children are visited even when this widget stayed put, since one of them may have an origin
    // elsewhere that moved.
    for (CWidget* child = firstChild; child; child = child->nextSibling)
        child->UpdateScreenPosition(position, screen);
    // A widget with outstanding changes may have come into view by the move, so it is reported
    // again.
    if (dirty && !IsCulled())
        InvalidateWidget(this);
}

void CWidget::UpdateScreenX()
{
    UpdateScreenPosition(&CWidget::x, &CWidget::screenX);
}

void CWidget::UpdateScreenY()
{
    UpdateScreenPosition(&CWidget::y, &CWidget::screenY);
}

// Deliberately has no early return for an equal value, because SetOrigin depends on the screen
// position being worked out again. The two member pointers must belong to the same axis.
void CWidget::ChangePosition(int32_t CWidget::*position, int32_t CWidget::*screen, int32_t value, uint64_t change,
                             void (CComponent::*ownerHook)())
{
    const int32_t old = this->*position;
    AddDirtyRect(this);
    this->*position = value;
    this->*screen = origin ? origin->*screen + value : value;
    AddDirtyRect(this);
    for (CWidget* child = firstChild; child; child = child->nextSibling)
        child->UpdateScreenPosition(position, screen);
    // A cached layer further up may still show the widget at its old place.
    InvalidateCachedLayers(parent);
    NotifyListeners(change);
    if (owner)
        (owner->*ownerHook)();
    // Only a true change goes up, so a layout manager that sets the same position again does not
    // set off another round.
    if (value != old && parent)
        parent->OnChildGeometryChanged(!noParentNotify);
}

void CWidget::SetX(int32_t value)
{
    ChangePosition(&CWidget::x, &CWidget::screenX, value, WIDGET_CHANGED_X, &CComponent::OnXChanged);
}

void CWidget::SetY(int32_t value)
{
    ChangePosition(&CWidget::y, &CWidget::screenY, value, WIDGET_CHANGED_Y, &CComponent::OnYChanged);
}

void CWidget::MoveTo(int32_t newX, int32_t newY)
{
    if (newX == x && newY == y)
        return;
    AddDirtyRect(this);
    const bool movedX = newX != x;
    const bool movedY = newY != y;
    x = newX;
    y = newY;
    // Both screen coordinates are settled before the second dirty rectangle and before the
    // children, which read them. The virtual SetX and SetY are not called here.
    screenX = origin ? origin->screenX + x : x;
    screenY = origin ? origin->screenY + y : y;
    AddDirtyRect(this);
    for (CWidget* child = firstChild; child; child = child->nextSibling) {
        child->UpdateScreenX();
        child->UpdateScreenY();
    }
    InvalidateCachedLayers(parent);
    // One call carries both bits, so a listener interested in both axes hears of a diagonal move
    // once.
    NotifyListeners((movedX ? uint64_t{WIDGET_CHANGED_X} : 0) | (movedY ? uint64_t{WIDGET_CHANGED_Y} : 0));
    if (owner && movedX)
        owner->OnXChanged();
    if (owner && movedY)
        owner->OnYChanged();
    if (parent)
        parent->OnChildGeometryChanged(!noParentNotify);
}

void CWidget::SetWidth(int32_t value)
{
    ChangeSize(width, value, WIDGET_CHANGED_WIDTH, &CComponent::OnWidthChanged);
}

void CWidget::SetHeight(int32_t value)
{
    ChangeSize(height, value, WIDGET_CHANGED_HEIGHT, &CComponent::OnHeightChanged);
}

// Both sizes change alike: the old area is repainted, the surface is made anew and everyone concerned hears of it.
void CWidget::ChangeSize(int32_t& size, int32_t value, uint64_t change, void (CComponent::*ownerHook)())
{
    // Kept because size refers to the member itself and is overwritten below.
    const int32_t old = size;
    AddDirtyRect(this);
    size = value;
    LayOut();
    if (parent)
        parent->OnChildrenChanged();
    // The surface has the old dimensions; GetPixels makes a new one when it is next asked.
    delete std::exchange(canvas, nullptr);
    // Centre and far positions depend on the size, so they are worked out again after it is
    // stored.
    ApplyAlignment();
    InvalidateWidget(this);
    NotifyListeners(change);
    if (owner)
        (owner->*ownerHook)();
    if (value != old && parent)
        parent->OnChildGeometryChanged(!noParentNotify);
    // Comes last, when layout, alignment and the parent's reaction have settled the final
    // rectangle.
    if (keepInsideClip)
        KeepInsideClipAncestor();
}

// A manager that resizes the children would otherwise be asked again by each of them, without end.
void CWidget::LayOut()
{
    if (!layoutManager || layingOut)
        return;
    layingOut = true;
    // The reference keeps the manager alive if it is replaced in the course of its own layout.
    const Ref<CLayoutManager> manager{layoutManager};
    manager->Layout(this);
    layingOut = false;
}

void CWidget::ApplyAlignment()
{
    const auto place = [](WidgetAlignment mode, int32_t offset, int32_t size, int32_t parentSize,
                          bool hasParent) -> std::optional<int32_t> {
        switch (mode) {
        case WidgetAlignment::Near:
            return offset;
        case WidgetAlignment::Centre:
            // The offset plays no part: width 30 in a parent of 100 gives 35. Without a parent the
            // widget stays where it is.
            return hasParent ? std::optional{(parentSize - size) / 2} : std::nullopt;
        case WidgetAlignment::Far:
            // With parent 100, offset 10 and size 30 the position is 60, leaving 10 free at the
            // far edge.
            return hasParent ? std::optional{parentSize - offset - size} : std::nullopt;
        default:
            return std::nullopt;
        }
    };
    if (const auto value = place(horizontalAlignment, alignOffsetX, width, parent ? parent->width : 0, parent))
        SetX(*value);
    if (const auto value = place(verticalAlignment, alignOffsetY, height, parent ? parent->height : 0, parent))
        SetY(*value);
    // The children align against this widget's size, which may be what changed.
    for (CWidget* child = firstChild; child; child = child->nextSibling)
        child->ApplyAlignment();
}

void CWidget::AutoSize()
{
    if (!autoSize && !autoWidth && !autoHeight)
        return;
    int32_t right = 0;
    int32_t bottom = 0;
    for (CWidget* child = firstChild; child; child = child->nextSibling) {
        if (child->visible) {
            // Children at x 10 with width 30 and x 50 with width 40 give 90. Hidden children do
            // not count, and the measure starts at 0, so nothing left of the edge widens it.
            right = std::max(right, child->x + child->width);
            bottom = std::max(bottom, child->y + child->height);
        }
    }
    if (right != width && (autoSize || autoWidth))
        SetWidth(right + widthMarginA + widthMarginB);
    if (bottom != height && (autoSize || autoHeight))
        SetHeight(bottom);
}

CWidget* CWidget::FindClipAncestor()
{
    for (CWidget* ancestor = parent; ancestor; ancestor = ancestor->parent) {
        if (ancestor->clipChildren)
            return ancestor;
    }
    // No clipping ancestor means the screen's root is the limit; callers allow for null.
    return CCompositor::GetInstance()->GetScreenRoot();
}

void CWidget::KeepInsideClipAncestor()
{
    CWidget* ancestor = FindClipAncestor();
    if (!ancestor)
        return;
    const gfx::Rect r = GetScreenRect();
    const gfx::Rect a = ancestor->GetScreenRect();
    if (a.Contains(r))
        return;
    // The left edge is tested first, so a widget too wide for its ancestor and sticking out on
    // both sides is lined up on the left. A widget from 90 to 130 in an ancestor from 0 to 100
    // moves by -30.
    const float dx = r.left < a.left ? a.left - r.left : r.right > a.right ? a.right - r.right : 0;
    const float dy = r.top < a.top ? a.top - r.top : r.bottom > a.bottom ? a.bottom - r.bottom : 0;
    // A shift on the screen is the same shift in x, as the origin stays put.
    SetX(x + int32_t(dx));
    SetY(y + int32_t(dy));
}

void CWidget::OnChildGeometryChanged(bool notify)
{
    // May change this widget's own size, which carries the news on to its parent in turn.
    AutoSize();
    if (notify)
        OnChildrenChanged();
}

void CWidget::OnChildrenChanged()
{
    // Does nothing while this widget is already laying out, but the listeners below are told all
    // the same.
    LayOut();
    NotifyListeners(WIDGET_CHILDREN_CHANGED);
}

void CWidget::SetRotation(int32_t degrees)
{
    // The turned widget covers another area than before, so both the old and the new one are
    // marked.
    AddDirtyRect(this);
    rotation = degrees;
    AddDirtyRect(this);
    // Starts at the widget itself, whereas the outline setters start at the parent and leave this
    // widget's own layer valid.
    InvalidateCachedLayers(this);
}

void CWidget::SetRotationCenterX(int32_t value)
{
    AddDirtyRect(this);
    rotationCenterX = value;
    AddDirtyRect(this);
}

void CWidget::SetRotationCenterY(int32_t value)
{
    AddDirtyRect(this);
    rotationCenterY = value;
    AddDirtyRect(this);
}

void CWidget::SetAlpha(uint8_t value)
{
    alpha = value;
    InvalidateRect();
}

void CWidget::SetBackgroundColor(uint32_t color)
{
    backgroundColor = color;
    drawsContent = true;
    InvalidateWidget(this);
}

void CWidget::SetForegroundColor(uint32_t color)
{
    foregroundColor = color;
    drawsContent = true;
    InvalidateWidget(this);
}

// A widget that disappears leaves its pixels behind unless the area it covered is composed again.
void CWidget::SetVisible(bool value)
{
    if (visible != value)
        AddDirtyArea();
    visible = value;
    InvalidateWidget(this);
    LayOut();
    if (parent)
        parent->OnChildrenChanged();
}

void CWidget::AddDirtyArea()
{
    AddDirtyRect(this);
    // Children may reach outside their parent's rectangle, so the parent's area alone would not
    // cover them.
    for (CWidget* child = firstChild; child; child = child->nextSibling)
        child->AddDirtyArea();
}

void CWidget::SetCacheEnabled(bool value)
{
    cacheEnabled = value;
    // A layer left from an earlier time of caching must not be taken as current.
    cacheValid = false;
    InvalidateRect();
}

void CWidget::SetClipChildren(bool value)
{
    // What stuck out of the widget appears or goes.
    if (clipChildren != value)
        AddDirtyArea();
    clipChildren = value;
    InvalidateWidget(this);
}

void CWidget::SetShadow(bool value)
{
    shadow = value;
    // Switching the shadow off leaves drawsContent set, since the widget may have other content to
    // draw.
    drawsContent = drawsContent || value;
    InvalidateWidget(this);
}

void CWidget::SetBorder(bool value)
{
    border = value;
    drawsContent = drawsContent || value;
    InvalidateWidget(this);
}

void CWidget::SetFill(bool value)
{
    fill = value;
    drawsContent = drawsContent || value;
    InvalidateWidget(this);
}

void CWidget::SetHorizontalAlignment(WidgetAlignment value)
{
    horizontalAlignment = value;
    ApplyAlignment();
    InvalidateWidget(this);
}

void CWidget::SetVerticalAlignment(WidgetAlignment value)
{
    verticalAlignment = value;
    ApplyAlignment();
    InvalidateWidget(this);
}

void CWidget::SetOutline(bool value)
{
    AddDirtyRect(this);
    outline = value;
    AddDirtyRect(this);
    InvalidateCachedLayers(parent);
}

void CWidget::SetOutlineWidth(int32_t value)
{
    AddDirtyRect(this);
    outlineWidth = value;
    AddDirtyRect(this);
    InvalidateCachedLayers(parent);
}

void CWidget::SetUserValue(float value)
{
    userValue = value;
    InvalidateWidget(this);
}

void CWidget::SetColorMatrix(const float (&matrix)[20])
{
    // Only stored; unlike the setters around it, this asks for no repaint.
    std::copy_n(matrix, 20, colorMatrix);
}

void CWidget::SetScale(float value)
{
    scale = value;
    InvalidateWidget(this);
}

void CWidget::ShowImage(const gfx::Bitmap* bitmap)
{
    image = bitmap;
    // Without a bitmap the stored size falls to 0 by 0, so it never describes an earlier picture.
    imageWidth = bitmap ? bitmap->Width() : 0;
    imageHeight = bitmap ? bitmap->Height() : 0;
    Invalidate();
}

void CWidget::SetImage(const EFI_GUID& source, uint16_t imageId)
{
    ShowImage(CImageCache::GetInstance() ? CImageCache::GetInstance()->GetByImageId(source, 1, imageId) : nullptr);
}

void CWidget::SetImageFromFile(const char* path)
{
    ShowImage(CImageCache::GetInstance() ? CImageCache::GetInstance()->GetByPath(path) : nullptr);
}

void CWidget::SetImageData(const void* pixels, size_t length, const EFI_GUID& key)
{
    // Hands over the size the widget has now. A later resize does not fetch the picture again, so
    // set the size first.
    ShowImage(CImageCache::GetInstance() ? CImageCache::GetInstance()->GetByMemory(pixels, length, width, height, key)
                                         : nullptr);
}

void CWidget::SetImageVisible(bool value)
{
    imageVisible = value;
    drawsContent = drawsContent || value;
    Invalidate();
}

void CWidget::InvalidateRect()
{
    AddDirtyRect(this);
}

void CWidget::MarkDirty()
{
    // Tells listeners but not the compositor; Invalidate does the reverse.
    NotifyListeners(WIDGET_CHANGED_CONTENT);
    dirty = true;
}

void CWidget::Invalidate()
{
    dirty = true;
    InvalidateWidget(this);
}

void CWidget::InvalidateCachedLayers(CWidget* from)
{
    // Climbs to the root without stopping at the first cached layer, because an outer layer can
    // contain an inner one.
    for (CWidget* widget = from; widget; widget = widget->parent) {
        if (widget->cacheEnabled)
            widget->InvalidateCache();
    }
}

uint32_t* CWidget::GetPixels()
{
    drawsContent = true;
    // The surface takes the size and opacity of this moment. If it cannot be made the result is
    // null, and the next call tries again.
    if (!canvas && (canvas = COffscreenCanvas::Create(width, height, opaque)))
        NoteCanvas();
    return canvas ? canvas->Pixels() : nullptr;
}

void CWidget::NoteCanvas()
{
    // Stops at the first marked widget, because the ancestors of a marked one are marked too. A
    // repeated call therefore costs one step.
    for (CWidget* widget = this; widget && !widget->canvasesBelow; widget = widget->parent)
        widget->canvasesBelow = true;
}

CWidgetListener* CWidget::AddListener(CWidgetListener* listener, uint64_t mask)
{
    if (!listener)
        return nullptr;
    // After this block there is a free entry for certain, so the search below always finds one.
    if (listenerCount == listenerCapacity) {
        const uint32_t grown = listenerCapacity + ListenerBlock;
        // Zeroed memory makes the new entries free, as a null listener marks an unused one.
        auto* table = static_cast<ListenerEntry*>(AllocZeroedPool(grown * sizeof(ListenerEntry)));
        if (!table)
            return listener;
        std::copy_n(listeners, listenerCapacity, table);
        FreePoolBuffer(std::exchange(listeners, table));
        listenerCapacity = grown;
    }
    ListenerEntry* free = std::find_if(listeners, listeners + listenerCapacity,
                                       [](const ListenerEntry& entry) { return !entry.listener; });
    *free = {listener, mask};
    ++listenerCount;
    listener->AddRef();
    return listener;
}

void CWidget::RemoveListener(CWidgetListener* listener)
{
    ListenerEntry* end = listeners + listenerCapacity;
    // The same listener may be entered more than once; one call removes the first entry only. A
    // null listener would match a free entry, hence the test below.
    ListenerEntry* entry = std::find_if(
        listeners, end, [listener](const ListenerEntry& candidate) { return candidate.listener == listener; });
    if (!listener || entry == end)
        return;
    // The entry is emptied in place and others keep their index. It is cleared before Release,
    // which may destroy the listener.
    entry->listener = nullptr;
    --listenerCount;
    listener->Release();
}

void CWidget::NotifyListeners(uint64_t bits)
{
    uint32_t seen = 0;
    // Stops once as many live entries were seen as are counted, so the empty tail of a block of
    // 100 is not searched.
    for (uint32_t i = 0; i < listenerCapacity && seen < listenerCount; ++i) {
        // The table pointer is read afresh each round, since a listener that adds another may
        // cause the table to be replaced.
        if (CWidgetListener* listener = listeners[i].listener) {
            ++seen;
            if (listeners[i].mask & bits)
                listener->Notify();
        }
    }
}
