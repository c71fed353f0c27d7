#include "toolkit/focus_manager.h"

#include "toolkit/application.h"
#include "toolkit/compositor.h"
#include "toolkit/widget.h"

#include <algorithm>

CFocusManager::~CFocusManager()
{
    for (Entry* entry = first; entry;)
        FreePoolBuffer(std::exchange(entry, entry->next));
}

CFocusManager::Entry* CFocusManager::Find(const CWidget* widget) const
{
    for (Entry* entry = first; entry; entry = entry->next) {
        if (entry->widget == widget)
            return entry;
    }
    return nullptr;
}

CWidget* CFocusManager::FocusedWidget() const
{
    return current ? current->widget : nullptr;
}

void CFocusManager::Unlink(Entry* entry)
{
    (entry->previous ? entry->previous->next : first) = entry->next;
    (entry->next ? entry->next->previous : last) = entry->previous;
    entry->next = entry->previous = nullptr;
}

void CFocusManager::LinkAfter(Entry* anchor, Entry* entry)
{
    entry->previous = anchor;
    entry->next = anchor ? anchor->next : first;
    (entry->next ? entry->next->previous : last) = entry;
    (anchor ? anchor->next : first) = entry;
}

void CFocusManager::OnKey(CONTROL_ACTION action)
{
    if (!current) {
        if (CWidget* widget = CCompositor::GetInstance()->defaultKeyWidget) {
            const Ref<CWidget> keep{widget};
            widget->OnKey(action);
        }
        return;
    }
    const Ref<CWidget> focused{current->widget};
    const Ref<CWidget> receiver{focused->GetPassKeysToNext() && current->next ? current->next->widget : focused.Get()};
    if (receiver->OnKey(action))
        return;
    for (Ref<CWidget> ancestor{focused->GetParent()}; ancestor; ancestor = ancestor->GetParent()) {
        if (ancestor->OnKey(action))
            return;
    }
}

CFocusManager::Entry* CFocusManager::AddFocusable(CWidget* widget, bool enabled)
{
    if (!widget)
        return nullptr;
    if (Entry* entry = Find(widget)) {
        entry->enabled = enabled;
        return entry;
    }
    auto* entry = static_cast<Entry*>(AllocZeroedPool(sizeof(Entry)));
    if (!entry)
        return nullptr;
    *entry = {enabled, widget, nullptr, nullptr};
    LinkAfter(last, entry);
    ++count;
    return entry;
}

void CFocusManager::FocusFirst()
{
    for (Entry* entry = first; entry; entry = entry->next) {
        if (entry->enabled) {
            SetFocus(entry->widget);
            return;
        }
    }
}

void CFocusManager::EnsureFocus()
{
    if (!current || !current->enabled)
        FocusFirst();
}

void CFocusManager::SetFocus(CWidget* widget)
{
    Entry* entry = widget ? Find(widget) : nullptr;
    if (!entry || !entry->enabled)
        return;
    const Ref<CWidget> keep{widget};
    if (Entry* old = std::exchange(current, nullptr)) {
        const Ref<CWidget> previous{old->widget};
        previous->OnFocusOut();
    }
    // The focus-out handler may have changed the list.
    if ((entry = Find(widget)) != nullptr && entry->enabled) {
        current = entry;
        widget->OnFocusIn();
    }
}

void CFocusManager::ClearFocusIf(CWidget* widget)
{
    if (current && current->widget == widget) {
        current = nullptr;
        const Ref<CWidget> keep{widget};
        widget->OnFocusOut();
    }
}

void CFocusManager::Clear()
{
    if (current && !CApplication::GetInstance()->quit) {
        const Ref<CWidget> focused{std::exchange(current, nullptr)->widget};
        focused->OnFocusOut();
    }
    for (Entry* entry = first; entry;)
        FreePoolBuffer(std::exchange(entry, entry->next));
    first = last = current = nullptr;
    count = 0;
}

void CFocusManager::ForgetWidget(const CWidget* widget)
{
    if (Entry* entry = Find(widget)) {
        if (current == entry)
            current = nullptr;
        Unlink(entry);
        FreePoolBuffer(entry);
        --count;
    }
}

void CFocusManager::ForgetWithin(const CWidget* root)
{
    if (current && root->Contains(current->widget))
        ClearFocusIf(current->widget);
    for (Entry* entry = first; entry;) {
        Entry* next = entry->next;
        if (root->Contains(entry->widget))
            ForgetWidget(entry->widget);
        entry = next;
    }
}

void CFocusManager::InsertAfter(CWidget* anchor, CWidget* const* widgets, uint32_t runLength)
{
    Entry* at = anchor ? Find(anchor) : nullptr;
    if (runLength == 0 || !at || !widgets)
        return;
    for (uint32_t i = 0; i < std::min(runLength, MaxRun); ++i) {
        if (!widgets[i] || Find(widgets[i]))
            continue;
        auto* entry = static_cast<Entry*>(AllocZeroedPool(sizeof(Entry)));
        if (!entry)
            return;
        *entry = {true, widgets[i], nullptr, nullptr};
        LinkAfter(at, entry);
        at = entry;
        ++count;
    }
}

void CFocusManager::RemoveRun(CWidget* anchor, CWidget* const* widgets, uint32_t runLength)
{
    Entry* at = anchor ? Find(anchor) : nullptr;
    Entry* end = runLength && widgets && widgets[runLength - 1] ? Find(widgets[runLength - 1]) : nullptr;
    if (runLength == 0 || !at || !end)
        return;
    // The stretch after the anchor up to the last given widget leaves the list; the given widgets' entries go.
    for (Entry* entry = at->next; entry;) {
        Entry* next = entry->next;
        const bool wasEnd = entry == end;
        bool given = false;
        for (uint32_t i = 0; i < runLength && !given; ++i)
            given = widgets[i] == entry->widget;
        if (given) {
            if (current == entry)
                current = nullptr;
            Unlink(entry);
            FreePoolBuffer(entry);
            --count;
        }
        if (wasEnd)
            break;
        entry = next;
    }
}

void CFocusManager::MoveRun(CWidget* const* widgets, uint32_t runLength)
{
    if (!widgets || runLength == 0 || runLength > MaxRun)
        return;
    Entry* entries[MaxRun];
    for (uint32_t i = 0; i < runLength; ++i) {
        if (!(entries[i] = Find(widgets[i])))
            return;
    }
    // The stretch goes back where it stood: after the entry before its first member in list order.
    Entry* before = nullptr;
    for (Entry* entry = first; entry; entry = entry->next) {
        if (std::find(entries, entries + runLength, entry) != entries + runLength) {
            before = entry->previous;
            break;
        }
    }
    for (uint32_t i = 0; i < runLength; ++i)
        Unlink(entries[i]);
    Entry* at = before;
    for (uint32_t i = 0; i < runLength; ++i) {
        LinkAfter(at, entries[i]);
        at = entries[i];
    }
}

void CFocusManager::Query(FocusQuery kind, CWidget** found) const
{
    if (!found)
        return;
    const auto enabledFrom = [](Entry* entry, bool forward) {
        for (; entry; entry = forward ? entry->next : entry->previous) {
            if (entry->enabled)
                return entry;
        }
        return static_cast<Entry*>(nullptr);
    };
    Entry* result = nullptr;
    switch (kind) {
    case FocusQuery::Previous:
        result = current ? enabledFrom(current->previous, false) : nullptr;
        break;
    case FocusQuery::Next:
        result = current ? enabledFrom(current->next, true) : nullptr;
        break;
    case FocusQuery::First:
        result = first;
        break;
    case FocusQuery::Last:
        result = last;
        break;
    case FocusQuery::LastEnabled:
        result = enabledFrom(last, false);
        break;
    case FocusQuery::FirstEnabled:
        result = enabledFrom(first, true);
        break;
    case FocusQuery::Current:
        result = current;
        break;
    }
    if (result)
        *found = result->widget;
}
