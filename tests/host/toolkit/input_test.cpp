/*
 * Drives the toolkit's event loop with simulated keys, pointer moves, wheel steps and time, and
 * checks what reaches the widgets. The usual path is a change of the simulated device, then
 * RunRounds, then the counters of a Probe or the pixels on the screen. The dispatcher tracks the
 * pressed and hovered widget, the focus manager picks who gets a key, and drag, resize and scroll
 * trackers listen to pointer moves through slots of the application. These are shared singletons,
 * so each test calls MakeScene before it adds widgets.
 */
#include "tests/firmware/clock.h"
#include "tests/firmware/keyboard.h"
#include "tests/firmware/pointer.h"
#include "tests/host/support/test.h"
#include "tests/host/toolkit/scene.h"
#include "toolkit/compositor.h"
#include "toolkit/drag_tracker.h"
#include "toolkit/focus_manager.h"
#include "toolkit/pointer_dispatcher.h"
#include "toolkit/screen_buffer.h"

namespace {

// Looks the manager up through the dispatcher on every call, so no test keeps a pointer to it.
CFocusManager& Focus()
{
    return *CPointerDispatcher::GetInstance()->focusManager;
}

// Position and button change before the loop runs, so it sees the press at the new place and no
// separate move before it.
void Press(uint32_t x, uint32_t y)
{
    sim::MovePointer(x, y);
    sim::SetPointerButtons(POINTER_BUTTON_PRIMARY);
    RunRounds();
}

// Moves and lets go before the loop runs, so the change of place arrives together with the release
// and does not count as a drag.
void Release(uint32_t x, uint32_t y)
{
    sim::MovePointer(x, y);
    sim::SetPointerButtons(0);
    RunRounds();
}

} // namespace

TEST_CASE("the loop dispatches one key a round and drops the rest of the queue, a wheel step is an arrow key")
{
    sim::InstallKeyCodeInput();
    MakeScene();
    auto* item = new Probe(PageLayer(), 0, 0, 50, 50);
    CApplication::GetInstance()->RegisterFocusable(item->widget, true);
    CApplication::GetInstance()->FocusFirst();
    for (int i = 0; i < 3; ++i)
        sim::PressKey(SCAN_DOWN);
    // Three keys wait and three rounds run, yet one action arrives: the first round empties the
    // queue, and the later rounds find nothing.
    RunRounds(3);
    CHECK(item->keys == std::vector{CONTROL_ACTION::Down});

    sim::MovePointer(300, 300);
    RunRounds();
    CWidget* cursor = CCompositor::GetInstance()->cursorWidget;
    REQUIRE(cursor);
    CHECK(cursor->GetX() == 300);
    // The pointer stands at 300, 300, far outside the item of 50 by 50. The step still reaches the
    // item because it goes to the focus as a Down key, and the cursor stays where it was.
    sim::TurnWheel(1);
    RunRounds();
    CHECK(item->keys == std::vector{CONTROL_ACTION::Down, CONTROL_ACTION::Down});
    CHECK(cursor->GetX() == 300);
}

TEST_CASE("a click is a press and a release within 20 pixels with no move between")
{
    MakeScene();
    auto* item = new Probe(PageLayer(), 50, 50, 200, 200);
    // All presses are at 100, 100. Releasing at 118, 80 is 18 and 20 pixels away and still a
    // click, while 121 is 21 away and is not. In the last row the pointer comes back to the exact
    // start, but the move between has already spoiled the click.
    const struct {
        uint32_t releaseX, releaseY;
        bool moveBetween;
        int clicks;
    } cases[] = {{118, 80, false, 1}, {121, 100, false, 0}, {100, 100, true, 0}};
    int expectedClicks = 0;
    for (const auto& c : cases) {
        Press(100, 100);
        if (c.moveBetween) {
            sim::MovePointer(101, 100);
            RunRounds();
            sim::MovePointer(100, 100);
            RunRounds();
        }
        Release(c.releaseX, c.releaseY);
        expectedClicks += c.clicks;
        CHECK(item->clicks == expectedClicks);
    }
    CHECK(item->presses == 3);
    CHECK(item->releases == 3);
    // Both drags come from the two moves of the last row; the displaced releases of the first two
    // rows add none.
    CHECK(item->drags == 2);

    // A part whose component leaves pointer events to others hands them up to the item that holds it.
    auto* part = new CComponent;
    auto* partWidget = new CWidget(item->widget);
    partWidget->SetOwner(part);
    // The test gives up its own reference once the widget has its owner, and does not touch the
    // part again.
    part->Release();
    partWidget->SetWidth(40);
    partWidget->SetHeight(40);
    partWidget->SetAcceptsPointer(true);
    // The part covers 50 to 89 on both axes, so 60, 60 hits it and not the item. Without this the
    // counts below would pass even if nothing were handed up.
    REQUIRE(PageLayer()->HitTest(60, 60, true) == partWidget);
    const int enters = item->enters;
    sim::MovePointer(60, 60);
    RunRounds();
    CHECK(item->enters == enters + 1);
    Press(60, 60);
    Release(60, 60);
    CHECK(item->presses == 4);
    CHECK(item->releases == 4);
    CHECK(item->clicks == expectedClicks + 1);
}

TEST_CASE("a click moves the focus: the old item hears of the release, then loses the focus to the clicked one")
{
    MakeScene();
    auto* a = new Probe(PageLayer(), 0, 0, 100, 100);
    auto* b = new Probe(PageLayer(), 200, 0, 100, 100);
    CApplication* application = CApplication::GetInstance();
    application->RegisterFocusable(a->widget, true);
    application->RegisterFocusable(b->widget, true);
    application->SetFocus(a->widget);
    CHECK(a->focusIns == 1);
    // The point lies in b, which covers x from 200 to 299, so for a, which has the focus, the
    // click is one outside.
    Press(250, 50);
    Release(250, 50);
    CHECK(a->releasesOutside == 1);
    CHECK(a->focusOuts == 1);
    CHECK(b->focusIns == 1);
    CHECK(b->clicks == 1);
    CWidget* current = nullptr;
    Focus().Query(FocusQuery::Current, &current);
    CHECK(current == b->widget);

    // Moving from one to the other: a leave, then a hover on every move.
    sim::MovePointer(50, 50);
    RunRounds();
    CHECK(b->leaves == 1);
    sim::MovePointer(51, 50);
    RunRounds();
    // The counter goes up with every hover report, not just on entry: one for the move to 50, 50
    // and one for the move to 51, 50.
    CHECK(a->enters == 2);
}

TEST_CASE("focus queries walk the list in registration order and leave the answer alone on a miss")
{
    MakeScene();
    Probe* items[4];
    for (int i = 0; i < 4; ++i) {
        items[i] = new Probe(PageLayer(), i * 20, 0, 10, 10);
        // Item 2 is registered but disabled: it keeps its place in the list, and queries skip it.
        CApplication::GetInstance()->RegisterFocusable(items[i]->widget, i != 2);
    }
    Focus().SetFocus(items[1]->widget);
    CWidget* found = nullptr;
    Focus().Query(FocusQuery::Next, &found);
    CHECK(found == items[3]->widget); // the disabled one is passed over
    Focus().SetFocus(items[3]->widget);
    // Starts with a known widget rather than null, so that a query which wrote null or any other
    // item on a miss would be noticed. Item 3 is the last entry and has no next one.
    CWidget* untouched = items[0]->widget;
    Focus().Query(FocusQuery::Next, &untouched);
    CHECK(untouched == items[0]->widget);
    Focus().Query(FocusQuery::Previous, &found);
    CHECK(found == items[1]->widget);

    auto* added = new Probe(PageLayer(), 100, 0, 10, 10);
    CWidget* run[] = {added->widget};
    Focus().InsertAfter(items[3]->widget, run, 1);
    Focus().Query(FocusQuery::Last, &found);
    CHECK(found == added->widget);
    CWidget* reordered[] = {items[1]->widget, items[0]->widget};
    // The entries take the order of the array, so 0, 1, 2, 3, added becomes 1, 0, 2, 3, added.
    Focus().MoveRun(reordered, 2);
    Focus().Query(FocusQuery::First, &found);
    CHECK(found == items[1]->widget);
}

TEST_CASE("a key the focused item leaves goes up its ancestors, pass-keys hands it to the next entry")
{
    MakeScene();
    auto* outer = new Probe(PageLayer(), 0, 0, 300, 300);
    auto* inner = new Probe(outer->widget, 10, 10, 50, 50);
    auto* next = new Probe(PageLayer(), 400, 0, 50, 50);
    inner->handlesKeys = false;
    // Next must refuse keys as well; if it took the key, the walk would end there and outer would
    // not be asked a second time.
    next->handlesKeys = false;
    CApplication::GetInstance()->RegisterFocusable(inner->widget, true);
    CApplication::GetInstance()->RegisterFocusable(next->widget, true);
    CApplication::GetInstance()->FocusFirst();
    Focus().OnKey(CONTROL_ACTION::Select);
    CHECK(inner->keys.size() == 1);
    CHECK(outer->keys.size() == 1);
    // From here on inner is not asked itself. The key goes to next, which leaves it, and then to
    // inner's ancestors. That is why outer counts a second key although it does not hold next.
    inner->widget->SetPassKeysToNext(true);
    Focus().OnKey(CONTROL_ACTION::Up);
    CHECK(inner->keys.size() == 1);
    CHECK(next->keys.size() == 1);
    CHECK(outer->keys.size() == 2);
}

TEST_CASE("nothing keeps pointing at a widget that is destroyed while pressed, hovered or focused")
{
    MakeScene();
    auto* item = new Probe(PageLayer(), 0, 0, 100, 100);
    CApplication::GetInstance()->RegisterFocusable(item->widget, true);
    CApplication::GetInstance()->FocusFirst();
    Press(50, 50);
    // After this call the item must not be used, so the checks below look at the dispatcher and
    // the focus list and at none of its counters.
    PageLayer()->RemoveChild(item->widget);
    Release(50, 50);
    sim::MovePointer(60, 60);
    RunRounds();
    CHECK(CPointerDispatcher::GetInstance()->pressed == nullptr);
    CHECK(CPointerDispatcher::GetInstance()->hovered == PageLayer());
    CHECK(Focus().Count() == 0);
    // With the list empty there is nobody to take the key, and the call has to return without
    // effect.
    Focus().OnKey(CONTROL_ACTION::Down);
}

TEST_CASE("a right click or the third button ends a press, so that hover and drags keep working")
{
    MakeScene();
    auto* item = new Probe(PageLayer(), 0, 0, 100, 100);
    sim::MovePointer(50, 50);
    sim::SetPointerButtons(POINTER_BUTTON_SECONDARY);
    RunRounds();
    sim::SetPointerButtons(0);
    RunRounds();
    // Counted from here because the earlier moves already produced hovers. A press left over from
    // the right button would turn the next move into a drag.
    const int enters = item->enters;
    sim::MovePointer(55, 55);
    RunRounds();
    CHECK(item->enters - enters == 1);
    CHECK(item->drags == 0);

    Press(50, 50);
    // This state replaces the primary button with the third one, so the loop sees the first press
    // end and a different button go down at once.
    sim::SetPointerButtons(POINTER_BUTTON_THIRD);
    RunRounds();
    CHECK(item->releases == 1);
    CHECK(CPointerDispatcher::GetInstance()->pressed == nullptr);
}

TEST_CASE("a pointer move over a still page repaints the cursor's old and new place only")
{
    MakeScene();
    new Probe(PageLayer(), 0, 0, 1024, 768);
    PageLayer()->GetFirstChild()->SetBackgroundColor(0xFF336699);
    // Three rounds let the coloured page and the cursor reach the screen, so that the records
    // cleared next contain all of the first painting.
    sim::MovePointer(200, 200);
    RunRounds(3);
    sim::Blts().clear();
    sim::MovePointer(300, 300);
    RunRounds(3);
    REQUIRE(sim::Blts().size() == 2);
    for (const sim::BltRecord& blt : sim::Blts()) {
        CHECK(blt.width == 32);
        CHECK(blt.height == 32);
    }
    // The old place is repaired first and the cursor is drawn at the new place second, each as one
    // square of 32 pixels.
    CHECK(sim::Blts()[0].x == 200);
    CHECK(sim::Blts()[1].x == 300);
}

TEST_CASE("a dialog runs the loop modally until it closes, and a timer that opens one is not run twice")
{
    MakeScene();
    struct Dialog : Probe {
        using Probe::Probe;
        bool OnKeyAction(CONTROL_ACTION action) override
        {
            keys.push_back(action);
            if (action == CONTROL_ACTION::Select) {
                ++opened;
                // The nested loop runs inside this key handler, so further keys re-enter
                // OnKeyAction before this call returns. Escape sets modalExit there, and the count
                // after it shows that the loop really ended.
                CApplication::GetInstance()->RunModal(); // until Escape
                ++closed;
            } else if (action == CONTROL_ACTION::Escape) {
                CApplication::GetInstance()->modalExit = true;
            }
            return true;
        }
        int opened = 0;
        int closed = 0;
    };
    auto* dialog = new Dialog(PageLayer(), 0, 0, 100, 100);
    CApplication* application = CApplication::GetInstance();
    application->RegisterFocusable(dialog->widget, true);
    application->FocusFirst();
    sim::PressKey(u'\r');
    sim::PressKey(SCAN_DOWN);
    sim::PressKey(SCAN_ESC);
    application->PollKeyboard(); // as the main loop would: Select opens the dialog, whose loop reads the rest
    CHECK(dialog->opened == 1);
    CHECK(dialog->closed == 1);
    CHECK(dialog->keys == std::vector{CONTROL_ACTION::Select, CONTROL_ACTION::Down, CONTROL_ACTION::Escape});

    // The timer's period is counted once although its call spends seconds in a modal loop.
    struct ModalTimer : CPeriodicTimer {
        void OnPeriod() override
        {
            // The first run alone opens a modal loop; later runs just count. One second passes
            // inside that call, and SinglePassModal lets the loop return, since nothing here sets
            // modalExit. It is reset at once so that other modal loops are not cut short.
            if (++runs == 1) {
                sim::AdvanceTime(1000);
                SinglePassModal = 1;
                CApplication::GetInstance()->RunModal();
                SinglePassModal = 0;
            }
        }
        int runs = 0;
    } timer;
    application->AddTimer(&timer, 100);
    sim::AdvanceTime(100);
    application->RunTimers();
    // The first period plus 1000 / 100 = 10 that fell due during the call. A total of 12 would
    // mean that the first one was run twice.
    CHECK(timer.runs == 1 + 10);
    application->RunTimers();
    CHECK(timer.runs == 11);
}

TEST_CASE("cancelling the pointer capture ends presses and drags without a click, and the screen is saved whole")
{
    MakeScene();
    auto* item = new Probe(PageLayer(), 0, 0, 200, 200);
    CDragTracker tracker;
    tracker.target = item->widget;
    Press(50, 50);
    // The tracker is separate from the Probe, which does not know of it, so the test passes the
    // press on by hand.
    tracker.OnPress();
    REQUIRE(tracker.listenerIndex > 0);
    CApplication::GetInstance()->CancelPointerCapture();
    CHECK(CPointerDispatcher::GetInstance()->pressed == nullptr);
    CHECK(item->releases == 1);
    CHECK(item->clicks == 0);
    // Cancelling has to empty the tracker's slot too, or later pointer moves would still be
    // delivered to it.
    CHECK(CApplication::GetInstance()->PointerListener(size_t(tracker.listenerIndex)) == nullptr);
    tracker.OnRelease(); // its slot is already empty, and stays so for whoever takes it next

    CScreenBuffer* screen = CScreenBuffer::GetInstance();
    item->widget->SetBackgroundColor(0xFF445566);
    RunRounds(2);
    screen->Capture();
    REQUIRE(screen->HasSavedScreen());
    item->widget->SetBackgroundColor(0xFFFFFFFF);
    RunRounds(2);
    CHECK(ScreenAt(100, 100) == 0xFFFFFFFF);
    screen->Restore();
    // Checked before another round runs, because the widget itself is still white. The point also
    // lies clear of the cursor, which covers 50 to 81.
    CHECK(ScreenAt(100, 100) == 0xFF445566);
}

TEST_CASE("a list dragged through the loop follows the pointer and glides on, one destroyed in a drag lets go")
{
    MakeScene();
    // A list of 3000 pixels in a view of 768, with a red row at 1500 in it.
    struct List : Probe {
        explicit List(CWidget* parent) : Probe(parent, 0, 0, 200, 3000)
        {
            widget->SetBackgroundColor(0xFF202020);
            auto* row = new CWidget(widget);
            row->SetY(1500);
            row->SetWidth(200);
            row->SetHeight(20);
            row->SetBackgroundColor(0xFFFF0000);
            scroller.SetTarget(widget);
            // The top edge may go from 768 - 3000 = -2232, where the end of the list meets the
            // bottom of the view, up to 0. The x axis has no bounds, and the scroller follows y
            // alone.
            scroller.SetBounds(NoBound, NoBound, 768 - 3000, 0);
        }
        void OnPress(const PointerEvent&) override { scroller.OnPress(); }
        void OnRelease(const PointerEvent&) override { scroller.OnRelease(); }
        CKineticScroller scroller{DRAG_Y};
    };
    auto* list = new List(PageLayer());
    RunRounds(2);
    CHECK(ScreenAt(100, 10) == 0xFF202020);

    Press(100, 700);
    // Ten moves of 20 pixels, 10 ms apart, take the list from 0 to 500 - 700 = -200. The clock has
    // to advance between them, since the glide depends on the speed of the drag.
    for (uint32_t y = 680; y >= 500; y -= 20) {
        sim::AdvanceTime(10);
        sim::MovePointer(100, y);
        RunRounds();
    }
    CHECK(list->widget->GetY() == -200);
    Release(100, 500);
    CHECK(list->scroller.fling.running);
    const int32_t end = list->scroller.endY;
    CHECK(end < -200);
    // The limit of 400 steps, 4 seconds of simulated time, keeps a glide that never ends from
    // hanging the test.
    for (int i = 0; i < 400 && list->scroller.fling.running; ++i) {
        sim::AdvanceTime(10);
        RunRounds();
    }
    CHECK_FALSE(list->scroller.fling.running);
    CHECK(list->widget->GetY() == end);
    RunRounds(2);
    // The row must be on the screen in full before its middle is sampled; a negative sum would
    // turn into a huge number in the cast to size_t below.
    REQUIRE(1500 + end >= 0);
    REQUIRE(1500 + end + 20 <= 768);
    CHECK(ScreenAt(100, size_t(1500 + end + 10)) == 0xFFFF0000);

    // The list goes in the middle of a drag: the loop's further moves reach nothing of it.
    Press(100, 300);
    sim::MovePointer(100, 280);
    RunRounds();
    // Copied out before the list goes, because the tracker that holds the number is destroyed with
    // it.
    const int32_t slot = list->scroller.tracker.listenerIndex;
    REQUIRE(slot > 0);
    PageLayer()->RemoveChild(list->widget);
    CHECK(CApplication::GetInstance()->PointerListener(size_t(slot)) == nullptr);
    sim::MovePointer(100, 200);
    RunRounds();
    Release(100, 200);
    RunRounds(2);
    CHECK(ScreenAt(100, 300) == 0xFF000000);
}

TEST_CASE("a panel resized through the loop keeps to its bounds, and a scroll indicator moves the content against it")
{
    MakeScene();
    struct Panel : Probe {
        explicit Panel(CWidget* parent) : Probe(parent, 100, 100, 200, 150)
        {
            resizer.target = widget;
            resizer.minWidth = 120;
            resizer.maxWidth = 260;
            resizer.minHeight = -1; // a bound like any other
        }
        void OnPress(const PointerEvent&) override { resizer.OnPress(); }
        void OnRelease(const PointerEvent&) override { resizer.OnRelease(); }
        CResizeTracker resizer;
    };
    auto* panel = new Panel(PageLayer());
    panel->widget->SetBackgroundColor(0xFF4080C0);
    Press(290, 240);
    const int32_t slot = panel->resizer.listenerIndex;
    REQUIRE(slot > 0);
    // From the press at 290, 240 this is 70 right and 20 down: 200 + 70 = 270 is cut to 260, and
    // 150 + 20 = 170 stays.
    sim::MovePointer(360, 260); // 10 wider than the bound allows, 20 higher
    RunRounds();
    CHECK(panel->widget->GetWidth() == 260);
    CHECK(panel->widget->GetHeight() == 170);
    // Now 140 left and 210 up: the width would be 60 and is held at 120, the height would be -60
    // and is held at -1.
    sim::MovePointer(150, 30);
    RunRounds();
    CHECK(panel->widget->GetWidth() == 120);
    CHECK(panel->widget->GetHeight() == -1);
    // Sizes are worked out from the press and not from the last clamped size: 10 right and 10 down
    // give 210 by 160.
    sim::MovePointer(300, 250);
    RunRounds();
    Release(300, 250);
    CHECK(CApplication::GetInstance()->PointerListener(size_t(slot)) == nullptr);
    // This also takes the cursor away from the two points sampled below. The panel's right edge is
    // at 100 + 210 = 310, so 305 shows the panel and 315 the page.
    sim::MovePointer(400, 400); // no longer resizing
    RunRounds(2);
    CHECK(panel->widget->GetWidth() == 210);
    CHECK(ScreenAt(305, 255) == 0xFF4080C0);
    CHECK(ScreenAt(315, 255) == 0xFF000000);

    // Dragging the indicator of a list 912 high moves the list 2 pixels up for each pixel down.
    auto* list = new Probe(PageLayer(), 600, 0, 100, 912);
    CDragTracker indicator{DRAG_Y};
    indicator.target = list->widget;
    indicator.indicatorDrag = true;
    Press(690, 100);
    indicator.OnPress();
    sim::MovePointer(690, 110);
    RunRounds();
    // 10 pixels down, times 2, with the sign turned round.
    CHECK(list->widget->GetY() == -20);
    Release(690, 110);
    indicator.OnRelease();
}
