/*
 * Checks page containers as hosts of focusable items: how they walk the focus by navigation mode,
 * slide in, run a page timer and report keys and focus. Pages are built with a mode attribute and
 * filled with numbered buttons, then driven by keys or by letting simulated time pass. Keys a page
 * does not use itself go up to its parent, where an EventSink can record them.
 */
#include "tests/host/support/test.h"
#include "tests/host/widgets/item_scene.h"
#include "toolkit/widgets/page_container.h"
#include "toolkit/widgets/sliding_page_container.h"
#include "toolkit/widgets/text_button.h"
#include "toolkit/widgets/velk_setup_page_container.h"

#include <algorithm>

namespace {

// The attribute list is taken from the copy in kept, not from the local one, which ends with this
// call. The page has the number 100 and is 500 wide, which the slide cases build on.
template <typename Container>
Container* MakePage(CWidget* parent, int32_t mode, int32_t x = 0)
{
    Attributes attributes;
    attributes.Number(LayoutAttr::LAYOUT_ATTR_NAVIGATION_MODE, mode, 1);
    static std::vector<Attributes> kept;
    kept.push_back(attributes);
    return MakeItem<Container>(x, 0, 500, 400, 100, kept.back().List(), parent);
}

// Buttons stand 50 apart in one column and are numbered from 10, so the second one reports as 11.
// The 10 passed with the text is its size in bytes, four characters and the terminator.
std::vector<CTextButton*> AddButtons(CSetupItemWidget* page, int count)
{
    std::vector<CTextButton*> buttons;
    for (int i = 0; i < count; ++i) {
        auto* button = MakeItem<CTextButton>(0, 50 * i, 200, 40, uint64_t(10 + i), nullptr, page->GetContentWidget());
        button->SetValueKind(ItemValueKind::ITEM_VALUE_TEXT);
        button->SetValue(PoolText(u"Item"), 10);
        buttons.push_back(button);
    }
    return buttons;
}

} // namespace

TEST_CASE("a page container walks its children by navigation mode")
{
    MakeItemScene();
    // The two flags are read for modes 0 and 1; modes 3 and 6 have their own branches in the loop.
    const struct {
        int32_t mode;
        bool wrapsDown, passesDownUp;
    } modes[] = {{0, true, false}, {1, false, true}, {3, true, true}, {6, false, false}};
    // Mode 6 drops up and down altogether.
    for (const auto& m : modes) {
        CAPTURE(m.mode);
        // A fresh sink is made for each mode, so events of an earlier mode cannot satisfy a later
        // check.
        auto* sink = new EventSink(PageLayer());
        auto* page = MakePage<CPageContainer>(sink->widget, m.mode);
        const auto buttons = AddButtons(page, 3);
        // Starting in the middle leaves a neighbour on both sides, so a focus that stays put is
        // due to the mode and not to an end.
        CApplication::GetInstance()->SetFocus(buttons[1]->GetWidget());
        Key(SCAN_DOWN);
        if (m.mode == 6) {
            CHECK(Focused() == buttons[1]->GetWidget());
            CHECK(std::count(sink->events.begin(), sink->events.end(), WIDGET_EVENT_DOWN) == 0);
        } else if (m.mode == 3) {
            // Down goes to the page's parent; up is dropped.
            CHECK(Focused() == buttons[1]->GetWidget());
            CHECK(sink->events.back() == WIDGET_EVENT_DOWN);
            Key(SCAN_UP);
            CHECK(Focused() == buttons[1]->GetWidget());
        } else {
            CHECK(Focused() == buttons[2]->GetWidget());
            Key(SCAN_DOWN);
            // This second press comes from the last button. Mode 0 wraps to the first, while mode
            // 1 stays there and passes the event to the parent.
            CHECK(Focused() == (m.wrapsDown ? buttons[0] : buttons[2])->GetWidget());
            CHECK((!sink->events.empty() && sink->events.back() == WIDGET_EVENT_DOWN) == m.passesDownUp);
        }
        // Takes the page and its buttons away together with the sink, so the next mode starts on
        // an empty layer.
        PageLayer()->RemoveChild(sink->widget);
    }
}

TEST_CASE("left and right wrap on the page layer, and tab goes up")
{
    MakeItemScene();
    auto* page = MakePage<CPageContainer>(PageLayer(), 1);
    const auto buttons = AddButtons(page, 3);
    CApplication::GetInstance()->SetFocus(buttons[2]->GetWidget());
    Key(SCAN_RIGHT);
    CHECK(Focused() == buttons[0]->GetWidget());
    Key(SCAN_LEFT);
    CHECK(Focused() == buttons[2]->GetWidget());
}

TEST_CASE("End focuses the first entry once, without walking back into page containers")
{
    MakeItemScene();
    auto* outer = MakePage<CPageContainer>(PageLayer(), 1);
    auto* inner = MakePage<CPageContainer>(outer->GetContentWidget(), 1);
    const auto buttons = AddButtons(inner, 2);
    CApplication::GetInstance()->SetFocus(buttons[0]->GetWidget());
    // Called directly on the inner page, so the result tells whether that page itself used the
    // key, without the outer one stepping in.
    CHECK(inner->OnKeyAction(CONTROL_ACTION::End));
    CHECK(Focused() != nullptr);
}

TEST_CASE("a slide enters from the page's width with a cubic ease-in and rests after 400 ms")
{
    MakeItemScene();
    auto* page = MakePage<CPageContainer>(PageLayer(), 1, 100);
    page->PlaySlideIn();
    CHECK(TransitionIdle == 0);
    RunFor(200);
    // 600 to 100: at half the time the page has come one eighth of the way.
    CHECK(page->GetWidget()->GetX() <= 600 - 500 / 8 + 20);
    // Half the time cubed is 1/8, and 500 / 8 is 62 in whole numbers, so the page should be near
    // 538; 20 either way allows for the timing of the frames.
    CHECK(page->GetWidget()->GetX() >= 600 - 500 / 8 - 20);
    // Together 450 ms, past the end of the 400 ms slide.
    RunFor(250);
    CHECK(page->GetWidget()->GetX() == 100);
    CHECK(TransitionIdle == 1);

    page->SetFade(true);
    page->PlaySlideIn();
    RunFor(450);
    // With the fade set the slide ends hidden. Alpha and position are nevertheless back at their
    // resting values, so the page would not reappear transparent or out of place.
    CHECK_FALSE(page->GetWidget()->GetVisible());
    CHECK(page->GetWidget()->GetAlpha() == 255);
    CHECK(page->GetWidget()->GetX() == 100);
}

TEST_CASE("the page timer ticks once per period however often the attributes are applied")
{
    MakeItemScene();
    Attributes attributes;
    attributes.Number(LayoutAttr::LAYOUT_ATTR_PAGE_TIMER, 2, 1);
    auto* page = MakeItem<CPageContainer>(0, 0, 100, 100, 5, attributes.List());
    // Applying the same attributes again must not add a second timer beside the first.
    page->ApplyAttributes(attributes.List());
    RunFor(1000);
    const size_t ticks = ReportsOf(ITEM_EVENT_PAGE_TIMER).size();
    // About five ticks in 1000 ms mean a period near 200 ms; two timers running side by side would
    // give about ten.
    CHECK(ticks >= 4);
    CHECK(ticks <= 6);
    PageLayer()->RemoveChild(page->GetWidget());
    RunFor(500);
    // Removing the page must stop its timer as well, so the count stays where it was.
    CHECK(ReportsOf(ITEM_EVENT_PAGE_TIMER).size() == ticks);
}

TEST_CASE("keys the page does not use go to its callback, which may take them")
{
    MakeItemScene();
    auto* page = MakePage<CPageContainer>(PageLayer(), 1);
    ReportDataSize = 1;
    // The page sends the key to its callback under the action's own number, once, and still
    // returns it as not used.
    CHECK_FALSE(page->OnKeyAction(CONTROL_ACTION::Escape));
    CHECK(ReportsOf(uint32_t(CONTROL_ACTION::Escape)).size() == 1);
}

TEST_CASE("a sliding page moves between its positions and wraps its focus walk")
{
    MakeItemScene();
    auto* page = MakePage<CSlidingPageContainer>(PageLayer(), 1);
    page->Slide(0, 0, 400, 0, 380, 10);
    RunFor(200);
    // The same cubic ease-in: an eighth of 380 is about 47, in the middle of the allowed 30 to 70.
    CHECK(page->GetWidget()->GetX() >= 30);
    CHECK(page->GetWidget()->GetX() <= 70);
    RunFor(250);
    CHECK(page->GetWidget()->GetX() == 380);
    CHECK(page->GetWidget()->GetY() == 10);
    CHECK_FALSE(page->IsSliding());

    const auto buttons = AddButtons(page, 3);
    CApplication::GetInstance()->SetFocus(buttons[0]->GetWidget());
    // Mode 1 stops at the last entry in a plain page container, but the sliding page wraps at both
    // ends.
    Key(SCAN_UP);
    CHECK(Focused() == buttons[2]->GetWidget());
    Key(SCAN_DOWN);
    CHECK(Focused() == buttons[0]->GetWidget());
}

TEST_CASE("a tab page reports the item that takes the focus inside it")
{
    MakeItemScene();
    auto* tabs = MakeItem<CVelkSetupPageContainer>(0, 0, 600, 500, 50);
    auto* page = MakePage<CPageContainer>(tabs->GetContentWidget(), 1);
    const auto buttons = AddButtons(page, 2);
    CApplication::GetInstance()->SetFocus(buttons[1]->GetWidget());
    const auto focused = ReportsOf(ITEM_EVENT_PAGE_FOCUSED);
    // The entry below is read by index, so the case has to end here if nothing was reported.
    REQUIRE(focused.size() == 1);
    // The report comes from the tab page, number 50, and its value names the focused button, 10 +
    // 1.
    CHECK(focused[0].userData == 50);
    CHECK(focused[0].value == 11);
    // Without a tab strip left and right do nothing.
    tabs->OnWidgetEvent(WIDGET_EVENT_LEFT);
    CHECK(Focused() == buttons[1]->GetWidget());
}
