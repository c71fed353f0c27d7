/*
 * Drags items inside a flow panel and a reorder panel with the simulated pointer and checks where
 * they land and in which order. Fill puts buttons of one size into a panel's content widget, and
 * Drag presses, moves and releases while the loop runs. The flow tests read positions and the
 * focus; the reorder tests hand the panel an option array made by Order, then compare the
 * children's ids, the panel's own order and the report. The scene has to be made before any panel,
 * since the items hang on its page layer.
 */
#include "tests/host/support/test.h"
#include "tests/host/widgets/item_scene.h"
#include "toolkit/widgets/flow_panel.h"
#include "toolkit/widgets/reorder_panel.h"
#include "toolkit/widgets/text_button.h"

namespace {

// The pointers returned do not own the items: each has already given up its creation reference
// through Release. The user data runs from 30 upwards, in the order of creation.
template <typename Panel>
std::vector<CTextButton*> Fill(Panel* panel, int count, int32_t width, int32_t height)
{
    std::vector<CTextButton*> items;
    for (int i = 0; i < count; ++i) {
        // The lists point into these nodes, so they are kept beyond the call. When the outer
        // vector grows, it moves its elements and their node buffers stay where they are, which
        // keeps lists handed out earlier valid.
        static std::vector<Attributes> kept;
        kept.emplace_back();
        kept.back().Number(LayoutAttr::LAYOUT_ATTR_WIDTH, width).Number(LayoutAttr::LAYOUT_ATTR_HEIGHT, height);
        auto* item = new CTextButton(panel->GetContentWidget());
        item->Release();
        item->ApplyAttributes(kept.back().List());
        item->SetUserData(uint64_t(30 + i));
        item->SetFocusable(true);
        item->SetItemState(ItemState::Normal);
        item->RegisterFocus();
        items.push_back(item);
    }
    return items;
}

void Drag(int32_t fromX, int32_t fromY, int32_t toX, int32_t toY)
{
    PointTo(fromX, fromY);
    sim::SetPointerButtons(POINTER_BUTTON_PRIMARY);
    RunRounds(2);
    // The move goes through the halfway point, with rounds run at each stop, so the panel sees
    // movement under a held button before the release.
    PointTo((fromX + toX) / 2, (fromY + toY) / 2);
    PointTo(toX, toY);
    sim::SetPointerButtons(0);
    RunRounds(3);
}

OPTION_ARRAY* Order(std::initializer_list<uint16_t> ids)
{
    // The descriptor and its entries are two separate pool blocks; the descriptor carries the
    // count and the pointer to the entries.
    auto* array = static_cast<OPTION_ARRAY*>(AllocZeroedPool(sizeof(OPTION_ARRAY)));
    auto* entries = static_cast<uint16_t*>(AllocZeroedPool(ids.size() * sizeof(uint16_t)));
    std::copy(ids.begin(), ids.end(), entries);
    *array = {LayoutKind::OptionArray, uint32_t(ids.size()), entries, nullptr};
    return array;
}

std::vector<uint16_t> ChildIds(const CWidget* row)
{
    std::vector<uint16_t> ids;
    for (const CWidget* child = row->GetFirstChild(); child; child = child->GetNextSibling())
        ids.push_back(uint16_t(child->GetId()));
    return ids;
}

} // namespace

TEST_CASE("a flow panel wraps its rows at its width")
{
    MakeItemScene();
    Attributes attributes;
    attributes.Number(LayoutAttr::LAYOUT_ATTR_PARAMETER_1 + 2, 10).Number(LayoutAttr::LAYOUT_ATTR_PARAMETER_1 + 4, 10);
    // The third item starts at 10 + 100 + 10 + 100 + 10 = 230 and ends at 330. With 10 more after
    // it the row needs 340, so at 339 the item wraps to x 10 on the next row, 40 lower.
    for (const int32_t width : {340, 339}) {
        auto* panel = MakeItem<CFlowPanel>(0, 0, width, 300, 1, attributes.List());
        const auto items = Fill(panel, 3, 100, 40);
        CHECK(items[0]->GetWidget()->GetX() == 10);
        CHECK(items[1]->GetWidget()->GetX() == 120);
        CHECK(items[2]->GetWidget()->GetX() == (width == 340 ? 230 : 10));
        CHECK(items[2]->GetWidget()->GetY() == (width == 340 ? 0 : 40));
        // Both panels sit at the same place on the page layer, so the first is taken off before
        // the second is made.
        PageLayer()->RemoveChild(panel->GetWidget());
    }
}

TEST_CASE("dragging a flow item past its neighbour's midpoint swaps them, and the focus order follows")
{
    MakeItemScene();
    Attributes attributes;
    attributes.Number(LayoutAttr::LAYOUT_ATTR_PARAMETER_1 + 4, 10);
    auto* panel = MakeItem<CFlowPanel>(0, 0, 600, 100, 1, attributes.List());
    const auto items = Fill(panel, 3, 100, 40);
    // The middle item spans 110 to 210 and its right neighbour 220 to 320, with the midpoint at
    // 270. A drag of 59 brings the right edge to 269, so the item falls back.
    Drag(150, 20, 209, 20);
    CHECK(items[1]->GetWidget()->GetX() == 110);
    // One pixel more brings the right edge to 270, which is enough to swap the two.
    Drag(150, 20, 210, 20);
    CHECK(items[1]->GetWidget()->GetX() == 220);
    CHECK(items[2]->GetWidget()->GetX() == 110);
    CApplication::GetInstance()->SetFocus(items[0]->GetWidget());
    CHECK(panel->OnKeyAction(CONTROL_ACTION::Right));
    CHECK(Focused() == items[2]->GetWidget());
}

TEST_CASE("a reorder panel reports its new order, and entries without an item keep their places")
{
    MakeItemScene();
    Attributes attributes;
    attributes.Number(LayoutAttr::LAYOUT_ATTR_PARAMETER_1, 1).Number(LayoutAttr::LAYOUT_ATTR_PARAMETER_1 + 7, 10);
    auto* panel = MakeItem<CReorderPanel>(0, 0, 700, 60, 2, attributes.List());
    // The order's entries are 16 bits wide, so the recorder must read two bytes: the value checked
    // below is then the first entry of the new order.
    ReportDataSize = 2;
    const auto items = Fill(panel, 3, 100, 40);
    panel->SetValue(Order({1, 2, 3}), sizeof(OPTION_ARRAY));
    CHECK(ChildIds(panel->GetContentWidget()) == std::vector<uint16_t>{1, 2, 3});
    // The pointer also moves down by 5, yet the item must end at y 0: the row lets it move
    // sideways only.
    Drag(50, 20, 110, 25);
    CHECK(ChildIds(panel->GetContentWidget()) == std::vector<uint16_t>{2, 1, 3});
    const auto& order = panel->GetOrder();
    CHECK(std::vector<uint16_t>(order.begin(), order.end()) == std::vector<uint16_t>{2, 1, 3});
    REQUIRE(ReportsOf(ITEM_EVENT_ACTIVATED).size() == 1);
    CHECK(ReportsOf(ITEM_EVENT_ACTIVATED)[0].value == 2);
    CHECK(items[0]->GetWidget()->GetY() == 0);
}

TEST_CASE("an option without an item keeps its place in the reported order")
{
    MakeItemScene();
    Attributes attributes;
    attributes.Number(LayoutAttr::LAYOUT_ATTR_PARAMETER_1, 1).Number(LayoutAttr::LAYOUT_ATTR_PARAMETER_1 + 7, 10);
    auto* panel = MakeItem<CReorderPanel>(0, 0, 900, 60, 2, attributes.List());
    const auto items = Fill(panel, 3, 100, 40);
    // Option 2 is hidden and has no item; the items are options 1, 3 and 4.
    items[0]->GetWidget()->SetId(1);
    items[1]->GetWidget()->SetId(3);
    items[2]->GetWidget()->SetId(4);
    panel->SetValue(Order({1, 2, 3, 4}), sizeof(OPTION_ARRAY));
    // The items 1 and 3 trade the slots 0 and 2 of the full order, and option 2 stays in slot 1.
    // Moving option 1 behind 3 in the full list would give 2, 3, 1, 4 instead.
    Drag(50, 20, 110, 25);
    const auto& order = panel->GetOrder();
    CHECK(std::vector<uint16_t>(order.begin(), order.end()) == std::vector<uint16_t>{3, 2, 1, 4});
}
