/*
 * Builds a small two-level tree inside a vertical list and checks how its nodes expand, collapse,
 * hide children and hand the focus on. Node makes and wires one row, MakeTree joins five of them,
 * and each case then acts on that tree by clicks, keys or a broadcast event. RecordReport is the
 * callback of every node, so the cases can read the reports back by user data, 1 to 5.
 */
#include "tests/host/support/test.h"
#include "tests/host/widgets/item_scene.h"
#include "toolkit/widgets/tree_node_container.h"
#include "toolkit/widgets/vertical_list_container.h"

namespace {

// The returned reference holds only until the next call, because growing the static vector may
// move its elements. Node therefore uses it at once.
Attributes& NodeStyle(bool branch)
{
    static std::vector<Attributes> kept;
    kept.emplace_back();
    kept.back()
        .Number(LayoutAttr::LAYOUT_ATTR_WIDTH, 380)
        .Number(LayoutAttr::LAYOUT_ATTR_HEIGHT, CTreeNodeContainer::RowHeight)
        .Flag(LayoutAttr::LAYOUT_ATTR_AUTO_HEIGHT)
        .Flag(LayoutAttr::LAYOUT_ATTR_TREE_BRANCH, branch);
    return kept.back();
}

CTreeNodeContainer* Node(CWidget* parent, WideView text, bool branch, uint64_t userData,
                         ItemState state = ItemState::Normal)
{
    auto* node = new CTreeNodeContainer(parent);
    // Gives up the creator's reference while the raw pointer stays in use below, so the parent has
    // to be what keeps the node alive.
    node->Release();
    node->SetUserData(userData);
    node->ApplyAttributes(NodeStyle(branch).List());
    node->SetItemCallback(RecordReport);
    node->SetValueKind(ItemValueKind::ITEM_VALUE_TEXT);
    // The size is in bytes and counts the terminator: "CPU" gives (3 + 1) * 2 = 8.
    node->SetValue(PoolText(text), (text.size() + 1) * 2);
    node->SetFocusable(true);
    node->SetItemState(state);
    node->RegisterFocus();
    return node;
}

struct Tree {
    CVerticalListContainer* list;
    CTreeNodeContainer *first, *childA, *childB, *hidden, *second;
};

Tree MakeTree()
{
    Tree tree{};
    tree.list = MakeItem<CVerticalListContainer>(0, 0, 400, 300);
    CWidget* content = tree.list->GetContentWidget();
    tree.first = Node(content, u"Advanced", true, 1);
    // Children hang from the node's content widget, not from the node itself, and nest there as
    // the top rows do in the list's content.
    tree.childA = Node(tree.first->GetContentWidget(), u"CPU", false, 2);
    tree.childB = Node(tree.first->GetContentWidget(), u"Memory", false, 3);
    tree.hidden = Node(tree.first->GetContentWidget(), u"Secret", false, 4, ItemState::Disabled);
    tree.second = Node(content, u"Boot", true, 5);
    return tree;
}

} // namespace

TEST_CASE("a tree node opens by a click on its arrow only, and keeps excluded children hidden")
{
    MakeItemScene();
    const Tree tree = MakeTree();
    CHECK_FALSE(tree.childA->GetWidget()->GetVisible());
    const int32_t y = tree.first->GetWidget()->GetScreenY() + 10;
    const int32_t x = tree.first->GetWidget()->GetScreenX();
    // The two clicks pin the arrow's right edge: offset 21 is already outside it, offset 20 still
    // inside.
    Click(x + 21, y);
    CHECK_FALSE(tree.first->IsExpanded());
    Click(x + 20, y);
    CHECK(tree.first->IsExpanded());
    CHECK(tree.childA->GetWidget()->GetVisible());
    CHECK_FALSE(tree.hidden->GetWidget()->GetVisible());
    CHECK(tree.second->GetWidget()->GetY() > tree.childB->GetWidget()->GetScreenY());
    Click(x + 20, y);
    CHECK_FALSE(tree.childA->GetWidget()->GetVisible());
    // Opening and closing by the arrow sends no report to the item.
    CHECK(Reports.empty());
}

TEST_CASE("the arrows walk the visible rows across nesting, and Enter confirms")
{
    MakeItemScene();
    const Tree tree = MakeTree();
    CApplication::GetInstance()->SetFocus(tree.first->GetWidget());
    Key(SCAN_RIGHT);
    CHECK(tree.first->IsExpanded());
    Key(SCAN_DOWN);
    CHECK(Focused() == tree.childA->GetWidget());
    Key(SCAN_DOWN);
    CHECK(Focused() == tree.childB->GetWidget());
    // Past the last child: the parent's next sibling; the disabled child is no row.
    Key(SCAN_DOWN);
    CHECK(Focused() == tree.second->GetWidget());
    // Up from the second branch enters the open one above it at its last visible child, not at the
    // branch row itself.
    Key(SCAN_UP);
    CHECK(Focused() == tree.childB->GetWidget());
    Key(SCAN_UP);
    Key(SCAN_UP);
    CHECK(Focused() == tree.first->GetWidget());
    Key(u'\r');
    CHECK(ReportsOf(ITEM_EVENT_ACTIVATED) == std::vector<Report>{{1, ITEM_EVENT_ACTIVATED, 0}});
    // Each row that took the focus told its item, with the value 3, in the order of the walk.
    std::vector<uint64_t> selected;
    for (const Report& report : ReportsOf(ITEM_EVENT_SELECTED)) {
        CHECK(report.value == 3);
        selected.push_back(report.userData);
    }
    // 1 comes from SetFocus, then 2, 3, 5 going down and 3, 2, 1 going up. Right and Enter leave
    // the focus where it is and add nothing; 4 is the disabled child.
    CHECK(selected == std::vector<uint64_t>{1, 2, 3, 5, 3, 2, 1});
}

TEST_CASE("expand-all and collapse-all reach every node of the tree")
{
    MakeItemScene();
    const Tree tree = MakeTree();
    // Sent to the list's own widget, so the event has to travel down through the content to reach
    // the nodes.
    tree.list->GetWidget()->BroadcastEvent(WIDGET_EVENT_EXPAND_ALL);
    CHECK(tree.first->IsExpanded());
    CHECK(tree.childB->GetWidget()->GetVisible());
    tree.list->GetWidget()->BroadcastEvent(WIDGET_EVENT_COLLAPSE_ALL);
    CHECK_FALSE(tree.first->IsExpanded());
    CHECK_FALSE(tree.childB->GetWidget()->GetVisible());
}
