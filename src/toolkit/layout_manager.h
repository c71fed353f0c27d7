// The interface through which a container has its children placed. A widget holds at most one manager, takes a
// reference to it, and asks it to lay out when it is set, when the widget's size changes and when a child's
// geometry changes. The order list lets a manager relink the children in an order of its own.
#pragma once

#include "common/pool.h"

#include <cstdint>

class CWidget;

class CLayoutManager : public PoolObject {
public:
    CLayoutManager() = default;
    CLayoutManager(const CLayoutManager&) = delete;
    CLayoutManager& operator=(const CLayoutManager&) = delete;

    virtual void Layout(CWidget* container) = 0;
    // Appends the child to the order list and lays out.
    virtual void OnChildAdded(CWidget* container, CWidget* child);
    // Takes the child out of the order list and lays out. The child is still alive, but no longer a child.
    virtual void OnChildRemoved(CWidget* container, CWidget* child);

    // The class's parameters; a class that has no such parameter ignores it.
    virtual void SetMargin(int32_t) {}
    virtual void SetStart(int32_t) {}
    virtual void SetSpacing(int32_t) {}
    virtual void SetOrientation(int32_t) {}
    virtual void SetParameter5(int32_t) {}
    virtual void SetParameter6(int32_t) {}
    virtual void SetParameter7(int32_t) {}

    void AddRef() { ++referenceCount; }
    void Release();

    // False when the longer list cannot be had; the list is then as it was.
    bool AppendToOrder(CWidget* child);
    void RemoveFromOrder(CWidget* child);
    // Relinks the container's children in the order of the list, then lays out.
    void ApplyOrder(CWidget* container);

    uint16_t OrderCount() const { return orderCount; }
    CWidget* OrderAt(size_t index) const { return index < orderCount ? order[index] : nullptr; }

protected:
    virtual ~CLayoutManager();

private:
    static constexpr size_t InitialCapacity = 200;

    // One entry more than the capacity, so that the entry after the last child is always null.
    CWidget** order = nullptr;
    uint16_t orderCount = 0;
    size_t capacity = 0;
    uint32_t referenceCount = 1;
};
