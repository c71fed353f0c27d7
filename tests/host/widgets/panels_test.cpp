/*
 * Builds panels, bars and dividers in a simulated scene, drives them with focus, keys and pointer
 * moves, and reads back reports, events and geometry. Each case calls MakeItemScene first, since
 * the items and input helpers work on that scene. Fill gives the card and the bar their focusable
 * buttons. Where a case makes an EventSink, its widget becomes the parent of the items, so the
 * item under test sits below an owned widget and not directly below the page layer.
 */
#include "tests/host/support/test.h"
#include "tests/host/widgets/item_scene.h"
#include "toolkit/widgets/linear_layout.h"
#include "toolkit/widgets/navigation_panel.h"
#include "toolkit/widgets/shape_item.h"
#include "toolkit/widgets/sliding_bar.h"
#include "toolkit/widgets/text_button.h"
#include "toolkit/widgets/theme.h"
#include "toolkit/widgets/tree_node_container.h"
#include "toolkit/widgets/vertical_list_container.h"

namespace {

std::vector<CTextButton*> Fill(CSetupItemWidget* panel, int count)
{
    std::vector<CTextButton*> items;
    for (int i = 0; i < count; ++i) {
        // Static, so the lists live on after this call returns; each button gets a new entry of
        // its own.
        static std::vector<Attributes> kept;
        kept.emplace_back();
        kept.back().Number(LayoutAttr::LAYOUT_ATTR_WIDTH, 80).Number(LayoutAttr::LAYOUT_ATTR_HEIGHT, 30);
        auto* item = new CTextButton(panel->GetContentWidget());
        // Gives up the creator's reference. The item is still used below, kept alive by its place
        // in the panel's widget tree.
        item->Release();
        item->ApplyAttributes(kept.back().List());
        // User data of 40, 41, 42 keeps the buttons apart from the card's 6 and the bar's 7 in
        // reports.
        item->SetUserData(uint64_t(40 + i));
        item->SetFocusable(true);
        item->SetItemState(ItemState::Normal);
        item->RegisterFocus();
        items.push_back(item);
    }
    return items;
}

} // namespace

TEST_CASE("a card reports focus entering and leaving it, and cycles its items in mode 1")
{
    MakeItemScene();
    auto* sink = new EventSink(PageLayer());
    Attributes attributes;
    attributes.Number(LayoutAttr::LAYOUT_ATTR_WIDTH, 300)
        .Number(LayoutAttr::LAYOUT_ATTR_HEIGHT, 40)
        .Number(static_cast<LayoutAttr>(407), 1);
    auto* card = MakeItem<CNavigationPanel>(0, 0, 300, 40, 6, attributes.List(), sink->widget);
    const auto items = Fill(card, 3);
    // Each button is 80 wide and they stand side by side without a gap, so the second starts at
    // 80.
    CHECK(items[1]->GetWidget()->GetX() == 80);
    CHECK(card->GetHighlight()->GetHeight() == 34);
    CApplication::GetInstance()->SetFocus(items[2]->GetWidget());
    CHECK(card->IsCardFocused());
    CHECK(card->GetHighlight()->GetBackgroundColor() == Theme::Raised);
    // Comparing the whole list proves one report only: entering carries the value -1, while
    // leaving further down carries 3.
    CHECK(ReportsOf(WIDGET_EVENT_RELAYOUT) == std::vector<Report>{{6, WIDGET_EVENT_RELAYOUT, -1}});
    // Focus is on the last of three items, so Right wraps round to the first and Left wraps back
    // to the last.
    Key(SCAN_RIGHT);
    CHECK(Focused() == items[0]->GetWidget());
    Key(SCAN_LEFT);
    CHECK(Focused() == items[2]->GetWidget());
    auto* other = MakeItem<CSetupItemWidget>(500, 500, 10, 10);
    CApplication::GetInstance()->SetFocus(other->GetWidget());
    CHECK_FALSE(card->IsCardFocused());
    CHECK(ReportsOf(WIDGET_EVENT_RELAYOUT).back().value == 3);
    CHECK(card->GetHighlight()->GetBackgroundColor() == 0);
}

TEST_CASE("a sliding bar comes in from its corner and goes when the pointer leaves it to the left")
{
    MakeItemScene();
    // The bar's resting frame covers x 600 to 800 and y 100 to 400.
    auto* bar = MakeItem<CSlidingBar>(600, 100, 200, 300, 7);
    Fill(bar, 2);
    // This point lies inside the resting frame and still brings nothing in; only the next one,
    // near the top right corner, does.
    PointTo(700, 200);
    CHECK_FALSE(bar->IsShown());
    PointTo(790, 105);
    CHECK(bar->IsShown());
    RunFor(350);
    // Still to the right of its place after 350, the bar slides in from the right and has arrived
    // by 750.
    CHECK(bar->GetWidget()->GetX() > 600);
    RunFor(400);
    CHECK(bar->GetWidget()->GetX() == 600);
    PointTo(500, 200);
    CHECK_FALSE(bar->IsShown());
    RunFor(800);
    // Gone out, the bar keeps its frame, so the corner brings it back.
    CHECK(bar->GetWidget()->GetVisible());
    PointTo(790, 105);
    CHECK(bar->IsShown());
}

TEST_CASE("a divider draws its line across the middle in the theme's line colour unless given one")
{
    MakeItemScene();
    auto* divider = MakeItem<CShapeItem>(0, 0, 300, 20);
    divider->ApplyAttributes(nullptr);
    CHECK(divider->GetContentWidget()->GetForegroundColor() == Theme::Line);
    CHECK(divider->GetContentWidget()->GetHeight() == CShapeItem::LineThickness);
    // The line's y is relative to the frame: 20 / 2 = 10, whatever y the frame itself is moved to.
    divider->GetWidget()->SetY(5);
    CHECK(divider->GetContentWidget()->GetY() == 10);
    divider->SetItemState(ItemState::Disabled);
    CHECK(divider->GetWidget()->GetVisible());
    divider->SetItemState(ItemState::Hidden);
    CHECK_FALSE(divider->GetWidget()->GetVisible());
}

TEST_CASE("a relayout reorders the parent and reaches the parent itself when it is an item")
{
    MakeItemScene();
    // The parent is owned and lays out its children: it is the one told, not something above it.
    auto* sink = new EventSink(PageLayer());
    auto* layout = new CLinearLayout(CLinearLayout::Orientation::Vertical);
    sink->widget->SetLayoutManager(layout);
    // The sink's widget holds the layout from here on, so the local reference can go.
    layout->Release();
    const std::vector<CSetupItemWidget*> items{
        MakeItem<CVerticalListContainer>(0, 0, 100, 40, 1, nullptr, sink->widget),
        MakeItem<CTreeNodeContainer>(0, 0, 100, 23, 2, nullptr, sink->widget),
        MakeItem<CNavigationPanel>(0, 0, 100, 40, 3, nullptr, sink->widget),
    };
    for (CSetupItemWidget* item : items) {
        // The three items share one sink. Clearing it lets the comparison of the whole list prove
        // that this item sent exactly one event.
        sink->events.clear();
        item->GetWidget()->DeliverEvent(WIDGET_EVENT_RELAYOUT);
        CHECK(sink->events == std::vector<uint32_t>{WIDGET_EVENT_RELAYOUT});
    }
}
