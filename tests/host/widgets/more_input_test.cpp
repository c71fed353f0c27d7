/*
 * Drives several widgets by pointer and keyboard in a test scene and checks the hover state,
 * focus, colours, reports and events that follow. A case first calls MakeItemScene, places its
 * items at fixed coordinates and then points, clicks or presses keys. What an item reports is read
 * with ReportsOf, while an EventSink set as the parent records what a panel passes up.
 */
#include "tests/host/support/test.h"
#include "tests/host/widgets/item_scene.h"
#include "toolkit/widgets/clock_item.h"
#include "toolkit/widgets/fade_image.h"
#include "toolkit/widgets/labeled_state_image.h"
#include "toolkit/widgets/navigation_panel.h"
#include "toolkit/widgets/reorder_panel.h"
#include "toolkit/widgets/text_button.h"
#include "toolkit/widgets/text_edit.h"
#include "toolkit/widgets/theme.h"

#include <algorithm>

namespace {

// The hooks that one case installs in EditServices write these two. Nothing resets them, so a
// second case using them would have to start from known values itself.
OnScreenInput StartedMode = OnScreenInput::None;
int Stops = 0;

} // namespace

TEST_CASE("pictures follow the pointer, and a fading picture reports a click")
{
    MakeItemScene();
    auto* picture = MakeItem<CLabeledStateImage>(100, 100, 60, 60, 3);
    // The picture covers 100 to 160 both ways, so this point is inside it and 500, 500 is well
    // outside.
    PointTo(120, 120);
    CHECK(picture->IsHovered());
    // Without a hover picture the hover view lights up.
    CHECK(picture->GetHoverView()->GetBackgroundColor() == Theme::Raised);
    PointTo(500, 500);
    CHECK_FALSE(picture->IsHovered());
    // Entering a second time shows that leaving did not switch the hover off for good.
    PointTo(120, 120);
    CHECK(picture->IsHovered());

    MakeItem<CFadeImage>(300, 100, 60, 60, 4);
    Click(320, 120);
    // The comparison covers the whole list: pointing at the first picture must not have added a
    // report, and the 4 is the number given to the fading picture when it was made.
    CHECK(ReportsOf(ITEM_EVENT_ACTIVATED) == std::vector<Report>{{4, ITEM_EVENT_ACTIVATED, 0}});
}

TEST_CASE("the clock opens by Enter, and an edit starts the on-screen input by a click and stops it on leaving")
{
    MakeItemScene();
    auto* clock = MakeItem<CClock>(0, 0, 170, 60, 5);
    CApplication::GetInstance()->SetFocus(clock->GetWidget());
    Key(u'\r');
    CHECK(ReportsOf(ITEM_EVENT_ACTIVATED).size() == 1);

    EditServices.startInputWindow = [](OnScreenInput mode) {
        StartedMode = mode;
        return true;
    };
    EditServices.stopInputWindow = [] { ++Stops; };
    auto* edit = MakeItem<CTextEdit>(0, 100, 200, 32, 6);
    // Laid out by hand as the kind followed by two 16-bit limits, here 0 and 8.
    struct {
        LayoutKind kind;
        uint16_t minimum, maximum;
    } limits{LayoutKind::TextLimits, 0, 8};
    edit->SetLayoutKind(LayoutKind::TextLimits);
    edit->SetLayoutData(PoolValue(limits));
    edit->SetValueKind(ItemValueKind::ITEM_VALUE_TEXT);
    // The size is in bytes: three characters and the terminator at two bytes each.
    edit->SetValue(PoolText(u"abc"), 8);
    Click(50, 110);
    CHECK(StartedMode == OnScreenInput::Text);
    CHECK(Focused() == edit->GetWidget());
    // Focusing the clock takes the focus from the edit, and that loss is what calls the stop hook.
    CApplication::GetInstance()->SetFocus(clock->GetWidget());
    // The exact number of stop calls is left open; one is enough.
    CHECK(Stops >= 1);
    // Removes both hooks, so that edits in later cases do not write to the counters above.
    EditServices = {};
}

TEST_CASE("a reorder row walks its items by keys and passes the ends up")
{
    MakeItemScene();
    // Serves as the panel's parent, so events the panel does not use itself end up in
    // sink->events.
    auto* sink = new EventSink(PageLayer());
    Attributes attributes;
    attributes.Number(LayoutAttr::LAYOUT_ATTR_WIDTH, 600)
        .Number(LayoutAttr::LAYOUT_ATTR_HEIGHT, 60)
        .Number(LayoutAttr::LAYOUT_ATTR_PARAMETER_1, 1)
        .Number(LayoutAttr::LAYOUT_ATTR_PARAMETER_1 + 7, 10);
    auto* panel = MakeItem<CReorderPanel>(0, 0, 600, 60, 2, attributes.List(), sink->widget);
    std::vector<CTextButton*> items;
    for (int i = 0; i < 3; ++i) {
        // Being static, it keeps the attribute objects alive beyond the loop and the case.
        static std::vector<Attributes> kept;
        kept.emplace_back();
        kept.back().Number(LayoutAttr::LAYOUT_ATTR_WIDTH, 100).Number(LayoutAttr::LAYOUT_ATTR_HEIGHT, 40);
        auto* item = new CTextButton(panel->GetContentWidget());
        // Gives up the creator's reference. The item is still used below, so from here on its
        // place in the widget tree has to keep it alive.
        item->Release();
        item->ApplyAttributes(kept.back().List());
        item->SetFocusable(true);
        item->SetItemState(ItemState::Normal);
        item->RegisterFocus();
        items.push_back(item);
    }
    CApplication::GetInstance()->SetFocus(items[0]->GetWidget());
    Key(SCAN_RIGHT);
    CHECK(Focused() == items[1]->GetWidget());
    // The first press moves from the second item to the third. The second finds no further item:
    // the focus stays, and the parent gets one WIDGET_EVENT_DOWN, although the key was right.
    Key(SCAN_RIGHT);
    Key(SCAN_RIGHT);
    CHECK(Focused() == items[2]->GetWidget());
    CHECK(std::count(sink->events.begin(), sink->events.end(), WIDGET_EVENT_DOWN) == 1);
    // Up is the other axis: it goes on up.
    Key(SCAN_UP);
    CHECK(std::count(sink->events.begin(), sink->events.end(), WIDGET_EVENT_UP) == 1);
}

TEST_CASE("a card lights up under the pointer in its hover colour, and goes dark when it leaves")
{
    MakeItemScene();
    Attributes attributes;
    // The cast only fits the colour into a signed attribute number; the bits stay the same, so it
    // compares equal to 0xFF304050 below.
    attributes.Number(LayoutAttr::LAYOUT_ATTR_WIDTH, 200)
        .Number(LayoutAttr::LAYOUT_ATTR_HEIGHT, 60)
        .Number(LayoutAttr::LAYOUT_ATTR_BACKGROUND_HOVERED, int32_t(0xFF304050));
    auto* card = MakeItem<CNavigationPanel>(100, 100, 200, 60, 6, attributes.List());
    auto* item = new CTextButton(card->GetContentWidget());
    item->Release();
    item->GetWidget()->SetWidth(80);
    item->GetWidget()->SetHeight(30);
    PointTo(110, 110);
    CHECK(card->GetHighlight()->GetBackgroundColor() == 0xFF304050);
    PointTo(600, 600);
    // With the pointer gone the colour is 0, whose alpha byte is 0 too, so nothing of the
    // highlight is left to see.
    CHECK(card->GetHighlight()->GetBackgroundColor() == 0);
}
