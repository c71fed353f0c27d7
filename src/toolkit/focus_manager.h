// The ordered list of the focusable widgets of the current page and the focused entry. Every key action goes to the
// focused widget, then up its ancestors until one handles it.
#pragma once

#include "common/pool.h"
#include "engine/control_action.h"

class CWidget;

// What Query looks for. The list's order is that of registration: first is the oldest.
enum class FocusQuery : uint32_t {
    Previous = 1,     // the nearest enabled entry before the current one
    Next = 2,         // the nearest enabled entry after it
    First = 3,        // enabled or not
    Last = 4,         // enabled or not
    LastEnabled = 5,  // the last entry when enabled, else the nearest enabled one before it
    FirstEnabled = 6, // the first entry when enabled, else the nearest enabled one after it
    Current = 7,
};

class CFocusManager : public PoolObject {
public:
    static constexpr uint32_t MaxRun = 20;

    struct Entry {
        bool enabled;
        CWidget* widget;
        Entry* next;
        Entry* previous;
    };

    ~CFocusManager();

    void OnKey(CONTROL_ACTION action);
    Entry* AddFocusable(CWidget* widget, bool enabled);
    void FocusFirst();
    void MoveRun(CWidget* const* widgets, uint32_t count);
    void InsertAfter(CWidget* anchor, CWidget* const* widgets, uint32_t count);
    void RemoveRun(CWidget* anchor, CWidget* const* widgets, uint32_t count);
    void Clear();
    void EnsureFocus();
    void SetFocus(CWidget* widget);
    void ClearFocusIf(CWidget* widget);
    // Leaves `found` as it was when there is no such entry.
    void Query(FocusQuery kind, CWidget** found) const;

    CWidget* FocusedWidget() const;
    uint32_t Count() const { return count; }
    // A widget that is being destroyed loses its entry; when it had the focus, nothing has it.
    void ForgetWidget(const CWidget* widget);
    // The entries of a subtree that is taken off the screen: the focused one, if among them, loses the focus first.
    void ForgetWithin(const CWidget* root);

    int32_t listenerIndex = -1;

private:
    Entry* Find(const CWidget* widget) const;
    void Unlink(Entry* entry);
    void LinkAfter(Entry* anchor, Entry* entry);

    Entry* last = nullptr;
    Entry* first = nullptr;
    Entry* current = nullptr;
    uint32_t count = 0;
};
