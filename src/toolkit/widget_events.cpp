// What a widget does with input: it hands events to its owner component, sends widget events through the tree and
// finds the next widget that can take the focus.
#include "toolkit/widget.h"

namespace {

// The owner is kept alive while it runs, since a handler may destroy the widget and so the component.
template <typename Call>
void WithOwner(CComponent* owner, Call call)
{
    // Without an owner nothing is called. The hold covers only the owner and not the widget, so a
    // caller that reads its own members afterwards needs a hold of its own, as BroadcastEvent has.
    if (owner) {
        const Ref<CComponent> keep{owner};
        call(*owner);
    }
}

} // namespace

bool CWidget::OnKey(CONTROL_ACTION action)
{
    if (!owner)
        return false;
    // The answer of the owner has to be returned, so the hold is taken here and lasts until the
    // call has given its result. An ownerless widget answers false, which leaves the key
    // unhandled.
    const Ref<CComponent> keep{owner};
    return owner->OnKeyAction(action);
}

void CWidget::OnFocusIn()
{
    WithOwner(owner, [](CComponent& c) { c.OnFocusIn(); });
}

void CWidget::OnFocusOut()
{
    WithOwner(owner, [](CComponent& c) { c.OnFocusOut(); });
}

void CWidget::ForwardReserved()
{
    WithOwner(owner, [](CComponent& c) { c.OnReserved(); });
}

// Without an owner the pointer events of this group go to the parent.
#define FORWARD_OR_BUBBLE(Operation)                                                                                   \
    void CWidget::Operation(const PointerEvent& event)                                                                 \
    {                                                                                                                  \
        if (owner)                                                                                                     \
            WithOwner(owner, [&](CComponent& c) { c.Operation(event); });                                              \
        else if (parent)                                                                                               \
            parent->Operation(event);                                                                                  \
    }

// An event climbs one parent at a time until a widget with an owner takes it: if the widget and
// its parent have none, the grandparent's owner is called. The event is passed on unchanged, and
// it is dropped when the top is reached without an owner.
FORWARD_OR_BUBBLE(OnPress)
FORWARD_OR_BUBBLE(OnRelease)
FORWARD_OR_BUBBLE(OnReleaseOutside)
FORWARD_OR_BUBBLE(OnPointerEnter)
FORWARD_OR_BUBBLE(OnPointerLeave)
#undef FORWARD_OR_BUBBLE

void CWidget::OnClick(const PointerEvent& event)
{
    // Unlike a press or a release, a click doesn't climb; on an ownerless widget it ends here.
    WithOwner(owner, [&](CComponent& c) { c.OnClick(event); });
}

void CWidget::OnThirdButton(const PointerEvent& event)
{
    WithOwner(owner, [&](CComponent& c) { c.OnThirdButton(event); });
}

void CWidget::OnDragMove(const PointerEvent& event)
{
    WithOwner(owner, [&](CComponent& c) { c.OnDragMove(event); });
}

void CWidget::OnTimer(uint32_t timerId)
{
    WithOwner(owner, [timerId](CComponent& c) { c.OnTimer(timerId); });
}

int64_t CWidget::OwnerHook1()
{
    return owner ? owner->Hook1() : 0;
}

void CWidget::OwnerHook2()
{
    WithOwner(owner, [](CComponent& c) { c.Hook2(); });
}

int64_t CWidget::OwnerHook3()
{
    return owner ? owner->Hook3() : 0;
}

void CWidget::OwnerHook4()
{
    WithOwner(owner, [](CComponent& c) { c.Hook4(); });
}

void CWidget::DeliverEvent(uint32_t code)
{
    WithOwner(owner, [code](CComponent& c) { c.OnWidgetEvent(code); });
}

void CWidget::BroadcastEvent(uint32_t code)
{
    // The loop below still reads this widget after handlers have run, so it must outlive them.
    const Ref<CWidget> keep{this};
    DeliverEvent(code);
    for (CWidget* child = firstChild; child;) {
        const Ref<CWidget> current{child};
        child->BroadcastEvent(code);
        // The child's links are read only after its whole subtree has had the event. If a handler
        // moved the child elsewhere, its next sibling would belong to another list, so the walk
        // ends there.
        child = current->parent == this ? current->nextSibling : nullptr;
    }
}

void CWidget::SendEventUp(uint32_t code)
{
    // The search starts at the parent, so the widget's own owner isn't told. The first owner found
    // ends it, whatever that owner does with the event.
    for (CWidget* ancestor = parent; ancestor; ancestor = ancestor->parent) {
        if (ancestor->owner) {
            const Ref<CWidget> keep{ancestor};
            ancestor->DeliverEvent(code);
            return;
        }
    }
}

CWidget* CWidget::FindNextFocusable(CWidget* start)
{
    // The start widget itself is a candidate, so a caller that wants to move on has to pass the
    // sibling after it. An invisible widget is skipped with all below it, while a disabled one is
    // still searched for focusable children.
    for (CWidget* w = start; w; w = w->nextSibling) {
        if (!w->visible)
            continue;
        if (w->owner && w->enabled && w->focusable)
            return w;
        if (w->defaultFocus) {
            // The search also goes on through the siblings after the default one: with children A,
            // B, C and default B, it tries B and C here, and A only in the search from the first
            // child.
            if (CWidget* found = FindNextFocusable(w->defaultFocus))
                return found;
        }
        if (CWidget* found = FindNextFocusable(w->firstChild))
            return found;
    }
    return nullptr;
}

CWidget* CWidget::FindPreviousFocusable(CWidget* start)
{
    // Siblings and children are walked backwards, yet a widget is still tested before its
    // descendants, so this isn't the exact reverse of FindNextFocusable.
    for (CWidget* w = start; w; w = w->prevSibling) {
        if (!w->visible)
            continue;
        if (w->owner && w->enabled && w->focusable)
            return w;
        if (w->defaultFocus) {
            if (CWidget* found = FindPreviousFocusable(w->defaultFocus))
                return found;
        }
        if (CWidget* found = FindPreviousFocusable(w->lastChild))
            return found;
    }
    return nullptr;
}

void CWidget::ActivateDefaultFocus()
{
    if (!focusScope)
        return;
    // The field is cleared before the old child's owner is called, so that its handler finds no
    // active child. This happens even when the same child is chosen again below.
    if (CWidget* active = std::exchange(activeFocusChild, nullptr)) {
        active->SetScopeActive(false);
        WithOwner(active->owner, [](CComponent& c) { c.OnSelectionChanged(); });
    }
    CWidget* chain = defaultFocus;
    if (!chain)
        return;
    // Default focus is followed down to the last widget in the chain; one that names itself ends
    // it too.
    while (chain->defaultFocus && chain->defaultFocus != chain)
        chain = chain->defaultFocus;
    // The new child is recorded before its owner is told, so the handler sees the finished state.
    activeFocusChild = chain;
    chain->SetScopeActive(true);
    WithOwner(chain->owner, [](CComponent& c) { c.OnSelectionChanged(); });
}
