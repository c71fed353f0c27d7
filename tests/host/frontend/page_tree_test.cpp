/*
 * Checks the page tree on nodes, items and layout rows made by hand, without starting the board.
 * The first cases cover the links between nodes, the lookups over them and the freeing of a tree
 * with its items. The later ones shrink a table of layout rows and build a whole page from such a
 * table, which ties the parts together: rows become linked nodes, lookups find them again, and the
 * page is freed at the end.
 */
#include "frontend/page_tree.h"
#include "frontend/style_list.h"
#include "tests/host/support/test.h"

#include <vector>

namespace {

// The item comes from the zeroed pool because the code under test frees it. The payload pointer is
// stored as given, so it may be pool memory or, for an engine record, memory that the tree must
// leave alone.
PAGE_ITEM* NewItem(ItemOrigin origin, ItemClass classCode, void* payload = nullptr)
{
    auto* item = static_cast<PAGE_ITEM*>(AllocZeroedPool(sizeof(PAGE_ITEM)));
    item->origin = origin;
    item->classCode = classCode;
    item->payload = payload;
    return item;
}

// Lists the siblings in order from FirstChild, whichever of them the parent's own link points at.
std::vector<uint32_t> ChildIds(const PAGE_NODE* parent)
{
    std::vector<uint32_t> ids;
    for (const PAGE_NODE* child = FirstChild(parent); child; child = child->next)
        ids.push_back(child->ownId);
    return ids;
}

// The first `used` rows get the ids 1, 2, 3 and so on; the others keep the id 0, which marks an
// empty row.
std::vector<PAGE_LAYOUT_ROW> Rows(size_t count, size_t used)
{
    std::vector<PAGE_LAYOUT_ROW> rows(count);
    for (size_t i = 0; i < used; ++i)
        rows[i].ownId = static_cast<uint32_t>(i + 1);
    return rows;
}

} // namespace

TEST_CASE("children stay linked in order when one is removed, and the parent's link moves to a neighbour")
{
    PAGE_NODE root{}, a{}, b{}, c{}, stranger{};
    a.ownId = 1, b.ownId = 2, c.ownId = 3;
    AppendChildNode(&root, &a);
    AppendChildNode(&root, &b);
    AppendChildNode(&root, &c);
    CHECK(ChildIds(&root) == std::vector<uint32_t>{1, 2, 3});
    CHECK(c.parent == &root);

    // The link points at the last child; removing it leaves the link on its previous sibling.
    root.child = &c;
    RemoveChildNode(&root, &c);
    CHECK(root.child == &b);
    CHECK(ChildIds(&root) == std::vector<uint32_t>{1, 2});
    // A node that is no child of this parent is ignored, and the list keeps its order.
    RemoveChildNode(&root, &stranger);
    CHECK(ChildIds(&root) == std::vector<uint32_t>{1, 2});
    // Appending walks forward from wherever the link points.
    AppendChildNode(&root, &c);
    CHECK(ChildIds(&root) == std::vector<uint32_t>{1, 2, 3});
    // Here the first child goes, so its successor has to become the new start of the list.
    RemoveChildNode(&root, &a);
    CHECK(ChildIds(&root) == std::vector<uint32_t>{2, 3});
}

TEST_CASE("lookups search the descendants depth first and never answer with the root")
{
    PAGE_NODE root{}, a{}, a1{}, b{};
    root.lookupId = 7;
    a.lookupId = 1, a1.lookupId = 7, b.lookupId = 7;
    AppendChildNode(&root, &a);
    AppendChildNode(&a, &a1);
    AppendChildNode(&root, &b);
    // Three nodes carry the id 7. The root is passed over, and a1 comes before b because the
    // branch under a is searched to its end first, though b is nearer to the root.
    CHECK(FindPageNode(&root, 7) == &a1);
    CHECK(FindPageNode(&root, 99) == nullptr);

    PAGE_ITEM list{};
    list.classCode = ItemClass::ItemList;
    b.item = &list;
    // The walk meets this node before b, so both searches have to step past NoItem to reach the
    // list.
    a.item = NoItem;
    CHECK(FindNodeByItem(&list, &root) == &b);
    CHECK(FindFirstItemList(&root) == &b);
}

TEST_CASE("freeing a tree frees its items and payloads but not an engine record nor a shared item")
{
    // Under the sanitizer a free of the control on the stack, or of a freed block, ends the test.
    SETUP_CONTROL_RECORD control{};
    PAGE_NODE nodes[4]{};
    nodes[1].item = NewItem(ItemOrigin::EngineControl, ItemClass::ControlValue, &control);
    nodes[2].item = NewItem(ItemOrigin::LayoutRow, ItemClass::PasswordShared, AllocZeroedPool(8));
    nodes[3].item = NewItem(ItemOrigin::LayoutRow, ItemClass::PopupListItem, AllocZeroedPool(8));
    nodes[3].ownId = PopupListOwnId;
    nodes[0].item = NewItem(ItemOrigin::LayoutRow, ItemClass::DialogFrame, AllocZeroedPool(8));
    const uint8_t value[4] = {1, 2, 3, 4};
    AppendListEntry(nodes[0].styleList, 301, 4, value);
    for (int i = 1; i < 4; ++i)
        AppendChildNode(&nodes[0], &nodes[i]);
    // Both pointers are kept because the checks compare them after the free, and the test has to
    // release these items itself.
    PAGE_ITEM* shared = nodes[2].item;
    PAGE_ITEM* popup = nodes[3].item;

    FreePageTree(&nodes[0]);
    CHECK(nodes[0].item == nullptr);
    CHECK(nodes[0].styleList == nullptr);
    CHECK(nodes[1].item == nullptr);
    CHECK(nodes[2].item == shared);
    CHECK(nodes[3].item == popup);
    // FreePageTree left these two items in place, so they are given back here.
    FreeNodeItem(shared);
    FreeNodeItem(popup);
}

TEST_CASE("removing layout rows keeps one empty row behind the rest and never grows the count")
{
    struct Case {
        size_t rows, used;
        std::vector<uint32_t> remove;
        size_t count;
        size_t left;
    };
    // The new count is the rows left plus one empty row, but no more than the count before.
    // Removing 45 from 90 leaves 89, so the count stays 90. With 37 full rows the sum would be 38,
    // and it stays 37. Removing 3 and 4 from ten leaves 8, so the count is 9.
    const Case cases[] = {
        {90, 90, {45}, 90, 89},   // a full table: the last row becomes the empty one
        {37, 37, {99}, 37, 37},   // no such row: nothing moves
        {37, 34, {99}, 35, 34},   // three empty rows: the used ones and one empty
        {10, 10, {10}, 10, 9},    // the last row is simply cleared
        {10, 10, {3, 3, 4}, 9, 8} // a second pass for the same id finds nothing more
    };
    for (const Case& c : cases) {
        CAPTURE(c.rows);
        auto rows = Rows(c.rows, c.used);
        size_t count = c.rows;
        REQUIRE(RemoveLayoutRows(rows.data(), &count, c.remove) == EFI_SUCCESS);
        CHECK(count == c.count);
        size_t left = 0;
        while (left < rows.size() && rows[left].ownId != 0)
            ++left;
        CHECK(left == c.left);
        // The check runs to the end of the table and not just to the new count, so rows cut off
        // behind it must be cleared too.
        for (size_t i = left; i < rows.size(); ++i)
            CHECK(rows[i].ownId == 0);
        for (size_t i = 0; i < left; ++i) {
            for (uint32_t id : c.remove)
                CHECK(rows[i].ownId != id);
        }
    }
    // A row that follows a removed one moves up in its place and keeps its order.
    auto rows = Rows(5, 5);
    size_t count = 5;
    RemoveLayoutRows(rows.data(), &count, std::vector<uint32_t>{2});
    CHECK(std::vector<uint32_t>{rows[0].ownId, rows[1].ownId, rows[2].ownId, rows[3].ownId} ==
          std::vector<uint32_t>{1, 3, 4, 5});
    size_t none = 0;
    // A table of zero rows is refused, even with nothing to remove.
    CHECK(RemoveLayoutRows(rows.data(), &none, {}) == EFI_UNSUPPORTED);
}

TEST_CASE("a page built from its rows hangs each node under its parent row and takes the row's callback")
{
    static constexpr auto Action = [](PAGE_ITEM*) {};
    // The last three numbers of a row are its parent's id, its own id and its lookup id. Row 3
    // names parent 2, so it hangs under the second row and not under the root.
    const PAGE_LAYOUT_ROW rows[] = {
        {nullptr, 0, ItemValueKind::ITEM_VALUE_NONE, 2001, 0, 1, 0x500},
        {nullptr, 11, ItemValueKind::ITEM_VALUE_TEXT, 1001, 1, 2, 0x501},
        {Action, 12, ItemValueKind::ITEM_VALUE_TEXT, 1002, 2, 3, 0x502},
        {nullptr, 0, ItemValueKind::ITEM_VALUE_NONE, 0, 0, 0, 0},          // an empty row makes no node
        {nullptr, 13, ItemValueKind::ITEM_VALUE_TEXT, 1001, 77, 4, 0x503}, // no such parent: under the root
    };
    const STYLE_TABLE_ROW styles[] = {
        StyleRow(0x502, LayoutAttr::LAYOUT_ATTR_WIDTH, 100),
        StyleEnd(0x502),
        StyleEnd(0),
    };
    BuiltPage page = BuildPageFromRows(rows, ItemClass::TextButton, styles);
    REQUIRE(page.count == 4);
    PAGE_NODE* root = page.Root();
    // Id 3 is missing here because it hangs under 2; id 4 is here because its parent 77 does not
    // exist.
    CHECK(ChildIds(root) == std::vector<uint32_t>{2, 4});
    PAGE_NODE* button = FindPageNode(root, 0x502);
    REQUIRE(button);
    CHECK(button->parent->ownId == 2);
    CHECK(button->actionFlag == 1);
    CHECK(static_cast<bool>(button->item->Layout()->action));
    CHECK(button->item->Layout()->stringId == 12);
    CHECK(button->dirty == DirtyValue);
    REQUIRE(button->styleList);
    CHECK(button->styleList->Number() == 100);
    // No style row names 0x501, so its node gets no list at all.
    CHECK(FindPageNode(root, 0x501)->styleList == nullptr);
    FreeBuiltPage(page);
    CHECK(page.nodes == nullptr);
}
