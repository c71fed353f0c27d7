/*
 * Links, searches, builds and frees the node trees that stand behind the setup's screens. A
 * parent's child link may rest on a child in the middle of the list, so code that walks children
 * starts at FirstChild, while AppendChildNode only has to go forward. BuildPageFromRows turns a
 * layout table into one block of nodes, which FreeBuiltPage releases as a whole. The other freeing
 * functions differ in who owns the nodes and items, so the choice must follow how the tree was
 * allocated.
 */
#include "frontend/page_tree.h"

#include "frontend/control_binding.h"
#include "frontend/page_display.h"
#include "frontend/style_list.h"
#include "toolkit/widget.h"
#include "toolkit/widgets/setup_item_widget.h"

PAGE_NODE* FirstChild(const PAGE_NODE* node)
{
    PAGE_NODE* child = node ? node->child : nullptr;
    while (child && child->previous)
        child = child->previous;
    return child;
}

// The node must not still hang in another list: its links are overwritten and its old neighbours
// are not told.
void AppendChildNode(PAGE_NODE* parent, PAGE_NODE* node)
{
    node->parent = parent;
    node->next = nullptr;
    PAGE_NODE* last = parent->child;
    if (!last) {
        node->previous = nullptr;
        parent->child = node;
        return;
    }
    while (last->next)
        last = last->next;
    last->next = node;
    node->previous = last;
}

// Only unlinks: the node is not freed and keeps its own parent and sibling links. A node that is
// not among the parent's children changes nothing.
void RemoveChildNode(PAGE_NODE* parent, PAGE_NODE* node)
{
    PAGE_NODE* child = FirstChild(parent);
    while (child && child != node)
        child = child->next;
    if (!child)
        return;
    if (node->previous)
        node->previous->next = node->next;
    if (node->next)
        node->next->previous = node->previous;
    if (parent->child == node)
        parent->child = node->previous ? node->previous : node->next;
}

// Depth first in display order, so the first match wins; the root itself is not tested.
PAGE_NODE* FindPageNode(PAGE_NODE* root, uint32_t lookupId)
{
    for (PAGE_NODE* child = FirstChild(root); child; child = child->next) {
        if (child->lookupId == lookupId)
            return child;
        if (PAGE_NODE* found = FindPageNode(child, lookupId))
            return found;
    }
    return nullptr;
}

PAGE_NODE* FindNodeByItem(const PAGE_ITEM* item, PAGE_NODE* root)
{
    if (!root)
        return nullptr;
    if (root->item == item)
        return root;
    for (PAGE_NODE* child = FirstChild(root); child; child = child->next) {
        if (PAGE_NODE* found = FindNodeByItem(item, child))
            return found;
    }
    return nullptr;
}

PAGE_NODE* FindFirstItemList(PAGE_NODE* node)
{
    if (!node)
        return nullptr;
    if (node->HasItem() && node->item->classCode == ItemClass::ItemList)
        return node;
    for (PAGE_NODE* child = FirstChild(node); child; child = child->next) {
        PAGE_NODE* found = FindFirstItemList(child);
        // A hidden list is passed over and the search goes on with the next child; a list without
        // a widget counts as visible. The node passed in by the caller is not tested for this.
        if (found && (!found->widget || found->widget->GetWidget()->GetVisible()))
            return found;
    }
    return nullptr;
}

namespace {

void FreeItemText(PAGE_ITEM* item)
{
    FreePoolAndNull(item->text);
    item->textLength = 0;
}

void FreeOptions(PAGE_ITEM* item)
{
    FreeItemOptions(item->options);
}

} // namespace

// Null and NoItem are skipped, and the caller's pointer is cleared, so a second call does nothing.
void FreeNodeItem(PAGE_ITEM*& item)
{
    if (!HasItem(item))
        return;
    FreeOptions(item);
    FreeItemText(item);
    // An engine control's record belongs to the engine's model; a readout's own record is the item's.
    if (item->origin != ItemOrigin::EngineControl || item->classCode == ItemClass::TuningReadout)
        FreePoolBuffer(item->payload);
    FreePoolAndNull(item);
}

void FreeAddedNodes(PAGE_NODE* parent)
{
    if (!parent)
        return;
    for (PAGE_NODE* child = FirstChild(parent); child;) {
        // Read before the child is freed, since its links go with it.
        PAGE_NODE* next = child->next;
        FreeAddedNodes(child);
        FreeStyleList(child->styleList);
        FreeNodeItem(child->item);
        FreePoolBuffer(child);
        child = next;
    }
    parent->child = nullptr;
}

// The nodes' own memory stays, because it belongs to the builder's block.
void FreePageTree(PAGE_NODE* root)
{
    if (!root)
        return;
    for (PAGE_NODE* child = FirstChild(root); child;) {
        PAGE_NODE* next = child->next;
        FreePageTree(child);
        child = next;
    }
    FreeStyleList(root->styleList);
    // These items have another owner, so the node keeps its pointer and the item lives on.
    const bool shared =
        root->ownId == PopupListOwnId || (root->HasItem() && root->item->classCode == ItemClass::PasswordShared);
    if (!shared)
        FreeNodeItem(root->item);
    root->widget = nullptr;
    root->plain = nullptr;
}

void FreeItemTree(PAGE_NODE* root)
{
    if (!root)
        return;
    for (PAGE_NODE* child = FirstChild(root); child;) {
        PAGE_NODE* next = child->next;
        FreeItemTree(child);
        child = next;
    }
    // Only page frame items are freed with their nodes; items of other classes are left allocated.
    if (root->HasItem() && root->item->classCode == ItemClass::PageFrame)
        FreeNodeItem(root->item);
    FreeStyleList(root->styleList);
    FreePoolBuffer(root);
}

EFI_STATUS RemoveLayoutRows(PAGE_LAYOUT_ROW* rows, size_t* count, std::span<const uint32_t> ownIds)
{
    if (!rows || !count || *count == 0)
        return EFI_UNSUPPORTED;
    const size_t total = *count;
    for (const uint32_t id : ownIds) {
        if (rows[0].ownId == 0)
            continue;
        for (size_t i = 0; i < total && rows[i].ownId != 0;) {
            if (rows[i].ownId != id) {
                ++i;
                continue;
            }
            // Move the rows behind up by one, up to and including the first empty one.
            size_t j = i;
            // With ids 5, 6, 7 and an empty row, dropping 6 gives 5, 7, empty, empty, and the
            // count goes from 4 to 3.
            for (; j + 1 < total; ++j) {
                rows[j] = rows[j + 1];
                if (rows[j].ownId == 0)
                    break;
            }
            // A full table has no empty row to move up, so the last place is cleared instead of
            // holding its row twice.
            if (j + 1 >= total)
                rows[total - 1] = {};
            // The row that moved into this place is not looked at again for this id.
            ++i;
        }
    }
    size_t leading = 0;
    while (leading < total && rows[leading].ownId != 0)
        ++leading;
    *count = leading + 1 < total ? leading + 1 : total;
    return EFI_SUCCESS;
}

BuiltPage BuildPageFromRows(std::span<const PAGE_LAYOUT_ROW> rows, ItemClass classCode, const STYLE_TABLE_ROW* styles)
{
    BuiltPage page;
    size_t used = 0;
    for (const auto& row : rows)
        used += row.ownId != 0;
    if (used == 0)
        return page;
    // One block for all nodes: none of them may be freed singly, as FreeAddedNodes and
    // FreeItemTree do.
    page.nodes = static_cast<PAGE_NODE*>(AllocZeroedPool(used * sizeof(PAGE_NODE)));
    if (!page.nodes)
        return page;
    page.count = used;
    size_t n = 0;
    for (const auto& row : rows) {
        if (row.ownId == 0)
            continue;
        PAGE_NODE& node = page.nodes[n++];
        auto* item = static_cast<PAGE_ITEM*>(AllocZeroedPool(sizeof(PAGE_ITEM)));
        auto* payload = static_cast<LAYOUT_ITEM_PAYLOAD*>(AllocZeroedPool(sizeof(LAYOUT_ITEM_PAYLOAD)));
        if (!item || !payload) {
            // Neither is attached to the node yet, so FreeBuiltPage would miss them. The nodes not
            // reached so far are zeroed, and their null items are skipped there.
            FreePoolBuffer(item);
            FreePoolBuffer(payload);
            FreeBuiltPage(page);
            return {};
        }
        item->origin = ItemOrigin::LayoutRow;
        item->classCode = classCode;
        item->payload = payload;
        payload->stringId = static_cast<EFI_STRING_ID>(row.stringId);
        payload->action = row.action;
        node.item = item;
        node.valueKind = row.valueKind;
        node.widgetType = row.widgetType;
        node.ownId = row.ownId;
        node.lookupId = row.lookupId;
        node.dirty = DirtyValue;
        node.actionFlag = row.action ? 1 : 0;
    }
    // Each node goes under the node whose own id is its row's parent id, or under the root when none has it.
    PAGE_NODE* root = &page.nodes[0];
    // Counts made nodes, not rows: for own ids 10, 0, 12 the third row finds i at 1, raises it to
    // 2 and uses nodes[1].
    size_t i = 0;
    for (const auto& row : rows) {
        if (row.ownId == 0)
            continue;
        if (i++ == 0)
            continue;
        PAGE_NODE* parent = root;
        // The whole block is searched, so a parent may stand later in the table than its child; a
        // row never becomes its own parent.
        for (size_t j = 0; row.parentId != 0 && j < used; ++j) {
            if (&page.nodes[j] != &page.nodes[i - 1] && page.nodes[j].ownId == row.parentId) {
                parent = &page.nodes[j];
                break;
            }
        }
        AppendChildNode(parent, &page.nodes[i - 1]);
    }
    if (styles)
        ApplyStyleTable(root, styles);
    return page;
}

void FreeBuiltPage(BuiltPage& page)
{
    if (!page.nodes)
        return;
    // A page still on its layer would leave widgets that report to the items freed here.
    DetachPageWidgets(page.Root());
    // Goes by index, not by links, so nodes taken out of the tree are covered too. Nodes added
    // from outside the block are not, and need FreeAddedNodes before this.
    for (size_t i = 0; i < page.count; ++i) {
        FreeStyleList(page.nodes[i].styleList);
        FreeNodeItem(page.nodes[i].item);
    }
    FreePoolAndNull(page.nodes);
    page.count = 0;
}
