/*
 * Drives a single tree-map row with simulated clicks, keys and pointer moves, then reads what it
 * reported from the shared Reports list or asks its marker directly. Each case builds the scene
 * before its row. An activation with value 3 opens the entry, one with 0 removes it.
 */
#include "tests/host/support/test.h"
#include "tests/host/widgets/item_scene.h"
#include "toolkit/widgets/tree_map_item.h"

namespace {

CTreeMapItem* MakeRow()
{
    // The row spans x 100 to 400 and y 100 to 123, so a click at 390 lands 10 pixels inside its
    // right edge. 21 is the user data that comes back in its reports.
    auto* row = MakeItem<CTreeMapItem>(100, 100, 300, 23, 21);
    row->SetValueKind(ItemValueKind::ITEM_VALUE_TEXT);
    row->SetValue(PoolText(u"Boot Option #1"), 30);
    return row;
}

} // namespace

TEST_CASE("a tree-map row opens its entry on a release over the text and removes it from the marker end")
{
    MakeItemScene();
    MakeRow();
    Click(150, 110);
    CHECK(ReportsOf(ITEM_EVENT_ACTIVATED) == std::vector<Report>{{21, ITEM_EVENT_ACTIVATED, 3}});
    Reports.clear();
    Click(390, 110);
    CHECK(ReportsOf(ITEM_EVENT_ACTIVATED) == std::vector<Report>{{21, ITEM_EVENT_ACTIVATED, 0}});
}

TEST_CASE("F4 opens the entry, Delete removes it, Enter does nothing")
{
    MakeItemScene();
    auto* row = MakeRow();
    CApplication::GetInstance()->SetFocus(row->GetWidget());
    Key(u'\r');
    // Holds for the focus change too: neither it nor Enter may report anything.
    CHECK(Reports.empty());
    Key(SCAN_F4);
    Key(SCAN_DELETE);
    CHECK(ReportsOf(ITEM_EVENT_ACTIVATED) ==
          std::vector<Report>{{21, ITEM_EVENT_ACTIVATED, 3}, {21, ITEM_EVENT_ACTIVATED, 0}});
}

TEST_CASE("the marker shows only while hovered with both pictures, and turns hot near the right edge")
{
    MakeItemScene();
    Attributes attributes;
    attributes.Number(static_cast<LayoutAttr>(604), 1900, 2).Number(static_cast<LayoutAttr>(605), 1901, 2);
    auto* row = MakeItem<CTreeMapItem>(100, 100, 300, 23, 21, attributes.List());
    row->SetValueKind(ItemValueKind::ITEM_VALUE_TEXT);
    row->SetValue(PoolText(u"Entry"), 12);
    CHECK_FALSE(row->GetMarker()->GetVisible());
    PointTo(150, 110);
    CHECK(row->GetMarker()->GetVisible());
    CHECK_FALSE(row->IsMarkerHot());
    PointTo(390, 112);
    CHECK(row->IsMarkerHot());
    // Same x, but well below the row's bottom at 123.
    PointTo(150, 300);
    CHECK_FALSE(row->GetMarker()->GetVisible());
}
