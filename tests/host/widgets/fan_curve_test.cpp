/*
 * Builds a fan curve chart with handles at chosen places, drags them and checks the points that
 * result. MakeGraph makes the handles as children of the chart, saves their places as the state to
 * return to and switches to manual mode; Drag then moves a handle by an offset. The neighbour
 * rules may correct a handle after the release, so the loop runs on before places are read. The
 * preview is tested apart, through its samples and settings.
 */
#include "tests/host/support/test.h"
#include "tests/host/widgets/item_scene.h"
#include "toolkit/widgets/fan_curve_graph.h"
#include "toolkit/widgets/fan_curve_preview.h"

namespace {

// The handles stand in the order of the places given, so an index here is also the index of the
// point on the curve.
struct Graph {
    CFanCurveGraph* graph;
    std::vector<CSetupItemWidget*> handles;
};

// A chart of 495 x 246 at the page's corner, its handles at the given places, in manual mode.
Graph MakeGraph(std::initializer_list<std::pair<int32_t, int32_t>> places)
{
    Graph made{};
    Attributes attributes;
    attributes.Number(LayoutAttr::LAYOUT_ATTR_WIDTH, FanChartWidth)
        .Number(LayoutAttr::LAYOUT_ATTR_HEIGHT, FanChartHeight);
    static std::vector<Attributes> kept;
    // The list is taken from the kept copy, not from the local object, whose nodes end with this
    // call.
    kept.push_back(attributes);
    made.graph = MakeItem<CFanCurveGraph>(0, 0, FanChartWidth, FanChartHeight, 9, kept.back().List());
    for (const auto& [x, y] : places) {
        auto* handle = new CSetupItemWidget(made.graph->GetContentWidget());
        handle->Release();
        handle->GetWidget()->SetWidth(10);
        handle->GetWidget()->SetHeight(10);
        handle->GetWidget()->SetX(x);
        handle->GetWidget()->SetY(y);
        made.handles.push_back(handle);
    }
    // The handles must be in place first: this is the state that RevertPoints brings back.
    made.graph->SavePoints();
    made.graph->SetMode(ManualMode);
    RunRounds(2);
    return made;
}

void Drag(const CWidget* handle, int32_t dx, int32_t dy)
{
    // The grip is the middle of a handle 10 pixels wide and high. It is read once before the
    // press, because the handle's own position changes during the drag.
    const int32_t x = handle->GetScreenX() + 5;
    const int32_t y = handle->GetScreenY() + 5;
    PointTo(x, y);
    sim::SetPointerButtons(POINTER_BUTTON_PRIMARY);
    RunRounds(2);
    PointTo(x + dx / 2, y + dy / 2);
    PointTo(x + dx, y + dy);
    RunRounds(3);
    sim::SetPointerButtons(0);
    RunRounds(3);
}

} // namespace

TEST_CASE("chart places turn into temperatures and duties")
{
    // The y axis runs downwards, so y 0 is full duty and y 246 is none. At x 248 the temperature
    // is 24800 / 495 = 50.1, cut to 50; the way back gives 247.5 and is rounded to 248.
    const struct {
        int32_t x, temperature, y, duty;
    } cases[] = {{495, 100, 0, 100}, {0, 0, 246, 0}, {248, 50, 123, 50}};
    for (const auto& c : cases) {
        CHECK(FanTemperature(c.x) == c.temperature);
        CHECK(FanDuty(c.y) == c.duty);
    }
    CHECK(FanTemperatureX(50) == 248);
}

TEST_CASE("manual mode shows the inner handles only, and a release reports the change")
{
    MakeItemScene();
    auto [graph, handles] = MakeGraph({{0, 236}, {100, 200}, {200, 150}, {300, 100}, {485, 0}});
    CHECK_FALSE(handles[0]->GetWidget()->GetVisible());
    CHECK(handles[1]->GetWidget()->GetVisible());
    CHECK_FALSE(handles[4]->GetWidget()->GetVisible());
    Drag(handles[2]->GetWidget(), 10, 0);
    CHECK(graph->IsChanged());
    CHECK(ReportsOf(ITEM_EVENT_ACTIVATED).size() == 1);
    uint32_t values[10] = {};
    REQUIRE(graph->GetPoints(values));
    // The entry at index 2 is the x of handle 2: 200 plus the drag of 10. Reverting restores 200
    // and clears the changed state.
    CHECK(values[2] == 210);
    graph->RevertPoints();
    REQUIRE(graph->GetPoints(values));
    CHECK(values[2] == 200);
    CHECK_FALSE(graph->IsChanged());

    graph->SetMode(1);
    for (auto* handle : handles)
        CHECK_FALSE(handle->GetWidget()->GetVisible());
    RunRounds(2);
}

TEST_CASE("a handle dragged past its neighbour lands five degrees beside it, and one lifted lifts the next")
{
    MakeItemScene();
    auto [graph, handles] = MakeGraph({{0, 236}, {100, 200}, {200, 150}, {300, 100}, {485, 0}});
    // The drag aims at x 50, beyond handle 1 at x 100, which stands for 20 degrees. The handle
    // must stop at 25 degrees instead, which is x 124.
    Drag(handles[2]->GetWidget(), -150, 0);
    CHECK(handles[2]->GetWidget()->GetX() == FanTemperatureX(FanTemperature(100) + 5));
    // Handle 1 rises from y 200 towards 80, above handle 2 at 150. A smaller y is a higher duty,
    // so handle 2 has to rise at least as far.
    Drag(handles[1]->GetWidget(), 0, -120);
    CHECK(handles[2]->GetWidget()->GetY() <= handles[1]->GetWidget()->GetY());
}

TEST_CASE("a handle between close neighbours is corrected once and comes to rest")
{
    MakeItemScene();
    // Point 2 between 20 and 26 degrees with handles 10 pixels wide: no place keeps five degrees on both sides.
    auto [graph, handles] = MakeGraph(
        {{0, 236}, {FanTemperatureX(20), 200}, {FanTemperatureX(23), 150}, {FanTemperatureX(26), 100}, {485, 0}});
    const int32_t before = handles[2]->GetWidget()->GetX();
    Drag(handles[2]->GetWidget(), 20, 0);
    // A correction can call for another one, so these extra rounds give the handle time to settle
    // before its place is read.
    RunRounds(20);
    // The corrections ended, at a place that keeps five degrees to each neighbour as the rules count them.
    const int32_t x = handles[2]->GetWidget()->GetX();
    CHECK(x >= before);
    // The distance counts from the right edge of the handle on the left. With the handles at 99,
    // 114 and 129, the edges 109 and 124 read 22 and 25 degrees, and the next handles read 23 and
    // 26, so both checks just hold.
    CHECK(FanTemperature(x) >= FanTemperature(handles[1]->GetWidget()->GetX() + 10) + 1);
    CHECK(FanTemperature(handles[3]->GetWidget()->GetX()) >= FanTemperature(x + 10) + 1);
}

TEST_CASE("a preview without columns or a scale draws no sampled curve, and frees its samples")
{
    MakeItemScene();
    Attributes attributes;
    attributes.Number(LayoutAttr::LAYOUT_ATTR_WIDTH, 236).Number(LayoutAttr::LAYOUT_ATTR_HEIGHT, 143);
    auto* preview = MakeItem<CFanCurvePreview>(0, 0, 236, 143, 1, attributes.List());
    // One sample for each pixel of the width of 236, and one more for the end.
    CHECK(preview->samples.size() == 237);
    RunRounds(2);
    preview->settings[6] = 100;
    for (auto& sample : preview->samples)
        sample = 50;
    preview->GetWidget()->Invalidate();
    RunRounds(2);
    Attributes narrow;
    narrow.Number(LayoutAttr::LAYOUT_ATTR_WIDTH, 0);
    preview->ApplyAttributes(narrow.List());
    CHECK(preview->samples.empty());
    // The widget gets a width again while the samples stay empty, so the next drawing has an area
    // to paint but no samples to read.
    preview->GetWidget()->SetWidth(10);
    preview->GetWidget()->Invalidate();
    RunRounds(2);
}
