#include "toolkit/layout_manager.h"

#include "toolkit/widget.h"

#include <algorithm>

CLayoutManager::~CLayoutManager()
{
    FreePoolBuffer(order);
}

void CLayoutManager::Release()
{
    if (--referenceCount == 0)
        delete this;
}

void CLayoutManager::OnChildAdded(CWidget* container, CWidget* child)
{
    (void)AppendToOrder(child);
    Layout(container);
}

void CLayoutManager::OnChildRemoved(CWidget* container, CWidget* child)
{
    RemoveFromOrder(child);
    Layout(container);
}

bool CLayoutManager::AppendToOrder(CWidget* child)
{
    if (!child || orderCount == UINT16_MAX)
        return false;
    if (!order || orderCount >= capacity) {
        const size_t wanted = order ? capacity + InitialCapacity : InitialCapacity;
        // NOLINTNEXTLINE(bugprone-sizeof-expression): an array of pointers
        auto* grown = static_cast<CWidget**>(AllocZeroedPool((wanted + 1) * sizeof(CWidget*)));
        if (!grown)
            return false;
        std::copy_n(order, orderCount, grown);
        FreePoolBuffer(order);
        order = grown;
        capacity = wanted;
    }
    order[orderCount++] = child;
    return true;
}

void CLayoutManager::RemoveFromOrder(CWidget* child)
{
    CWidget** end = order + orderCount;
    CWidget** kept = std::remove(order, end, child);
    std::fill(kept, end, nullptr);
    orderCount = static_cast<uint16_t>(kept - order);
}

void CLayoutManager::ApplyOrder(CWidget* container)
{
    if (!container || orderCount == 0)
        return;
    container->SetFirstChild(order[0]);
    for (size_t i = 0; i < orderCount; ++i) {
        order[i]->SetPrevSibling(i == 0 ? nullptr : order[i - 1]);
        order[i]->SetNextSibling(order[i + 1]);
    }
    container->SetLastChild(order[orderCount - 1]);
    Layout(container);
}
