/*
 * Covers the toggle switch, by its reports and by pixels read from the simulated screen, and the
 * click and height behaviour of static text. A switch never changes its own value in these cases:
 * it reports the value asked for, and the case plays the front end by calling SetValue. Drawing is
 * checked only after RunRounds has let the scene repaint.
 */
#include "tests/firmware/display.h"
#include "tests/host/support/test.h"
#include "tests/host/widgets/item_scene.h"
#include "toolkit/widgets/static_text.h"
#include "toolkit/widgets/theme.h"
#include "toolkit/widgets/toggle_switch.h"

TEST_CASE("a switch asks for the other value from the half that shows it, and from Enter")
{
    MakeItemScene();
    auto* toggle = MakeItem<CToggleSwitch>(100, 100, 100, 30, 6);
    toggle->SetValueKind(ItemValueKind::ITEM_VALUE_BOOLEAN);
    toggle->SetValue(PoolValue(uint8_t{1}), 1);
    REQUIRE(toggle->IsOn());
    // The switch covers x 100 to 200 and is on. Its left half, up to and including 150, stands for
    // the present value and asks for nothing.
    Click(130, 115);
    Click(150, 115);
    CHECK(ReportsOf(ITEM_EVENT_ACTIVATED).empty());
    Click(160, 115);
    // The report carries the value asked for, 0, not the one the switch holds.
    CHECK(ReportsOf(ITEM_EVENT_ACTIVATED) == std::vector<Report>{{6, ITEM_EVENT_ACTIVATED, 0}});
    // The switch waits for the front end to set the new value.
    CHECK(toggle->IsOn());
    CApplication::GetInstance()->SetFocus(toggle->GetWidget());
    // The switch is still on, so Enter asks for 0 again; once the value is set to 0, it asks for
    // 1.
    Key(u'\r');
    CHECK(ReportsOf(ITEM_EVENT_ACTIVATED).back().value == 0);
    toggle->SetValue(PoolValue(uint8_t{0}), 1);
    Key(u'\r');
    CHECK(ReportsOf(ITEM_EVENT_ACTIVATED).back().value == 1);
    // The pointer stayed on the switch through the three clicks, so it entered only once.
    CHECK(ReportsOf(ITEM_EVENT_POINTER_ENTERED).size() == 1);
}

TEST_CASE("a switch given no style and no pictures draws its track lit on the side of its value")
{
    MakeItemScene();
    auto* toggle = MakeItem<CToggleSwitch>(100, 100, 100, 30, 6);
    toggle->SetValueKind(ItemValueKind::ITEM_VALUE_BOOLEAN);
    // Left of each side label: the knob is lit on the "On" half, raised on the "Off" half, and the other half
    // keeps the track's colour.
    const auto at = [](int32_t x) { return sim::Screen().At(size_t(x), 115); };
    // Going back to on at the end shows that the half lit before is repainted both ways.
    for (const uint8_t on : {1, 0, 1}) {
        toggle->SetValue(PoolValue(on), 1);
        // The screen holds the old picture until the scene has drawn again.
        RunRounds(2);
        CHECK(at(on ? 110 : 160) == (on ? Theme::Accent : Theme::Raised));
        CHECK(at(on ? 160 : 110) == Theme::Background);
    }
}

TEST_CASE("a disabled or hidden switch ignores the pointer")
{
    MakeItemScene();
    auto* toggle = MakeItem<CToggleSwitch>(100, 100, 100, 30, 6);
    toggle->SetValue(PoolValue(uint8_t{0}), 1);
    for (const auto state : {ItemState::Disabled, ItemState::Hidden}) {
        toggle->SetItemState(state);
        // The switch is off and this is its "On" half, so an enabled switch would ask for 1 here.
        // The check after the loop covers hover reports too.
        Click(120, 115);
    }
    CHECK(Reports.empty());
}

TEST_CASE("a static text reports a click even without an item, and collapses when empty")
{
    MakeItemScene();
    Attributes attributes;
    attributes.Flag(LayoutAttr::LAYOUT_ATTR_AUTO_HEIGHT);
    auto* text = MakeItem<CStaticText>(100, 100, 300, 30, 0, attributes.List());
    text->SetValueKind(ItemValueKind::ITEM_VALUE_TEXT);
    text->SetValue(PoolText(u"Processor"), 20);
    CHECK(text->GetWidget()->GetHeight() > 0);
    Click(110, 105);
    CHECK(ReportsOf(ITEM_EVENT_TEXT_CLICKED) == std::vector<Report>{{0, ITEM_EVENT_TEXT_CLICKED, -1}});
    // Two bytes are the terminating null alone. With automatic height, a text without characters
    // takes no room at all.
    text->SetValue(PoolText(u""), 2);
    CHECK(text->GetWidget()->GetHeight() == 0);
    CHECK(text->GetText() == u"");
}

TEST_CASE("a static text with a fixed height keeps it unless its lines need more")
{
    MakeItemScene();
    Attributes attributes;
    attributes.Flag(LayoutAttr::LAYOUT_ATTR_AUTO_HEIGHT).Number(LayoutAttr::LAYOUT_ATTR_FIXED_HEIGHT, 40, 2);
    auto* text = MakeItem<CStaticText>(100, 100, 300, 30, 1, attributes.List());
    text->SetValueKind(ItemValueKind::ITEM_VALUE_TEXT);
    text->SetValue(PoolText(u"One line"), 20);
    // One line needs less than 40, so the fixed height holds.
    CHECK(text->GetWidget()->GetHeight() == 40);
    text->SetValue(PoolText(u"Many words that wrap over several lines of a narrow label, many times over and over"),
                   200);
    // The wrapped lines need more than 40, so the height now follows the label.
    CHECK(text->GetWidget()->GetHeight() == text->LabelWidget()->GetHeight());
    CHECK(text->GetWidget()->GetHeight() > 40);
}
