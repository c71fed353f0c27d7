/*
 * Tests the toolkit's timers, deferred calls, animations and drag scrolling against a simulated
 * clock. Time stands still until a test advances it, and nothing fires by itself: the test moves
 * the clock and then calls the manager concerned, in that order. The managers are singletons, so
 * what one step leaves armed is still there for the next step of the same test.
 */
#include "tests/firmware/clock.h"
#include "tests/firmware/pointer.h"
#include "tests/host/support/test.h"
#include "tests/host/toolkit/scene.h"
#include "toolkit/animation.h"
#include "toolkit/clock.h"
#include "toolkit/deferred_call.h"
#include "toolkit/drag_tracker.h"
#include "toolkit/timer_manager.h"

#include <cmath>

namespace {

// Serves both timer kinds with one count, so a test should register it with one kind at a time to
// know which of them ran.
struct Counter : CPeriodicTimer, CTimerCallback {
    void OnPeriod() override { ++runs; }
    void OnTimerExpired() override { ++runs; }
    int runs = 0;
};

struct Recorder : CAnimationListener {
    void OnAnimationStart(uint32_t) override { ++starts; }
    void OnAnimationEnd(uint32_t) override { ++ends; }
    void OnAnimationProgress(uint32_t, double value) override { values.push_back(value); }
    int starts = 0;
    int ends = 0;
    std::vector<double> values;
};

void Tick(uint64_t milliseconds)
{
    sim::AdvanceTime(milliseconds);
    CAnimationManager::GetInstance()->Tick();
}

} // namespace

TEST_CASE("counter ticks become milliseconds without overflow")
{
    CHECK(GetTscFrequency() == 3'000'000'000u);
    CHECK(ConvertTscToMilliseconds(4'500'000'000u) == 1500);
    const uint64_t huge = UINT64_MAX - 5;
    // Multiplying the huge count by 1000 first would overflow 64 bits. The expected value
    // therefore takes whole seconds and the rest apart, at 3,000,000 ticks a millisecond; the
    // checks allow 1 either way for rounding.
    const uint64_t expected = huge / 3'000'000'000u * 1000 + (huge % 3'000'000'000u) / 3'000'000u;
    CHECK(ConvertTscToMilliseconds(huge) >= expected - 1);
    CHECK(ConvertTscToMilliseconds(huge) <= expected + 1);
    // One second of ticks plus 3000 more, which at 3 ticks a nanosecond are 1000 nanoseconds.
    CHECK(ConvertTscToNanoseconds(3'000'000'000u + 3000) == 1'000'001'000u);
}

TEST_CASE("a timer that fell behind catches up at once, and hooks and timers have a fixed number of places")
{
    CApplication* application = CApplication::GetInstance();
    Counter timer;
    REQUIRE(application->AddTimer(&timer, 100) >= 0);
    sim::AdvanceTime(350);
    application->RunTimers();
    // 350 milliseconds hold three full periods of 100, and all three are made up in a single call;
    // the 50 left over count towards the next one.
    CHECK(timer.runs == 3);
    sim::AdvanceTime(50);
    application->RunTimers();
    CHECK(timer.runs == 4); // the last run had moved on by 300, not 350

    struct Hook : CEventHook {
        void OnEventHook(uint32_t, uint32_t) override {}
    } hook;
    int taken = 0;
    // The same hook is added again and again, each time taking a new place, until a negative
    // result says that the table is full.
    while (application->AddEventHook(&hook, 9, 0) >= 0)
        ++taken;
    CHECK(taken == int(CApplication::EventHookCount));
}

TEST_CASE("callback timers fire every n ticks until killed, and killing leaves the other kind alone")
{
    CTimerManager* timers = CTimerManager::GetInstance();
    Counter callback;
    auto* widget = new CWidget;
    uint32_t ids[4];
    for (uint32_t& id : ids)
        id = timers->AddCallbackTimer(&callback, 10);
    // Callback ids carry the top bit and widget ids do not, so the fourth of each kind, 0x80000003
    // and 3, share the index 3 in separate tables.
    CHECK(ids[3] == 0x80000003);
    for (int i = 0; i < 4; ++i)
        CHECK(timers->AddWidgetTimer(widget, 10, 0) == i);
    for (int i = 0; i < 3; ++i)
        timers->KillTimer(ids[i]);
    for (int tick = 0; tick < 20; ++tick)
        timers->Tick();
    // One callback timer of the four is left, and 20 ticks at a period of 10 make it run twice.
    CHECK(callback.runs == 2);
    timers->KillTimer(ids[3]);
    CHECK(timers->IsActive(3));
    CHECK_FALSE(timers->IsActive(ids[3]));
    // Neither value is the id of a timer added here, so both calls must do nothing; widget timer 0
    // would show it if one were mistaken for a valid index.
    timers->KillTimer(CTimerManager::CallbackTableFull);
    timers->KillTimer(64);
    CHECK(timers->IsActive(0));
    widget->Release();
    timers->Tick(); // its timers stay armed, with nobody to call
}

TEST_CASE("a deferred call runs once however often it was posted, and calls posted while running run too")
{
    struct Call : CDeferredCall {
        void Run() override
        {
            ++runs;
            if (other)
                other->Post();
        }
        int runs = 0;
        CDeferredCall* other = nullptr;
    };
    auto* second = new Call;
    auto* first = new Call;
    // Only the first call has a follower, so the chain ends with the second and RunPending can
    // finish.
    first->other = second;
    for (int i = 0; i < 3; ++i)
        first->Post();
    CDeferredCallList::GetInstance()->RunPending();
    CHECK(first->runs == 1);
    CHECK(second->runs == 1);
    first->Release();
    second->Release();
    // Neither call was posted again after it ran, so this pass must find nothing left of them in
    // the list.
    CDeferredCallList::GetInstance()->RunPending();
}

TEST_CASE("animations report eased progress, end exactly, reverse, pause and keep their slot")
{
    (void)GetTscFrequency(); // measured once, over a millisecond of its own
    Recorder recorder;
    CAnimation animation{100, EaseLinear, &recorder};
    animation.Start();
    Tick(50);
    REQUIRE(!recorder.values.empty());
    CHECK(recorder.values.back() == doctest::Approx(0.5));
    Tick(60);
    // 110 of 100 milliseconds have passed, yet the last value is exactly 1.0 and does not
    // overshoot.
    CHECK(recorder.values.back() == 1.0);
    CHECK(recorder.ends == 1);
    CHECK_FALSE(animation.running);

    // Reversed, the same 100 milliseconds lead from 1 down to 0.
    animation.reversed = true;
    animation.Start();
    Tick(50);
    CHECK(recorder.values.back() == doctest::Approx(0.5));
    animation.running = false; // paused for two seconds
    Tick(0);
    Tick(2000);
    animation.running = true;
    // The first pass after the pause must still report 0.5: the 2000 milliseconds do not count. 25
    // more then make 75 of 100, which reversed is 0.25.
    Tick(0);
    CHECK(recorder.values.back() == doctest::Approx(0.5));
    Tick(25);
    CHECK(recorder.values.back() == doctest::Approx(0.25));
    Tick(100);
    CHECK(recorder.values.back() == 0.0);

    // Started again while it holds a slot, it stays in that slot even when an earlier one is free.
    CAnimation* earlier = new CAnimation{100, EaseLinear, &recorder};
    earlier->Start();
    const int32_t slot = animation.slot;
    delete earlier;
    animation.Start();
    CHECK(animation.slot == slot);
    // Looks through all slots, since an unchanged slot number alone would not reveal a second
    // entry for the same animation.
    int holders = 0;
    for (CAnimation* held : CAnimationManager::GetInstance()->slots)
        holders += held == &animation;
    CHECK(holders == 1);

    CAnimation quad{100, EaseOutQuad, nullptr};
    // Progress is set by hand, without starting the animation, to test the curves alone: 1 - 0.5 *
    // 0.5 is 0.75, and 0.5 cubed is 0.125.
    quad.progress = 0.5;
    CHECK(EaseOutQuad(quad) == 0.75);
    CHECK(EaseInCubic(quad) == 0.125);
}

TEST_CASE("a list flung fast glides on and stops at its bounds, a short drag does not glide")
{
    MakeScene();
    auto* content = new Probe(PageLayer(), 0, 0, 100, 3000);
    CKineticScroller scroller{DRAG_Y};
    scroller.SetTarget(content->widget);
    scroller.SetBounds(NoBound, NoBound, -2232, 0);
    CApplication* application = CApplication::GetInstance();

    // Plays a drag by hand: the pointer is put in place before the press, and the clock moves
    // before each step, because the release speed comes from distance over time.
    const auto drag = [&](int32_t fromY, int32_t step, int moves, uint64_t msPerMove) {
        application->pointerX = 50;
        application->pointerY = fromY;
        scroller.OnPress();
        for (int i = 1; i <= moves; ++i) {
            sim::AdvanceTime(msPerMove);
            application->pointerY = fromY + step * i;
            scroller.tracker.OnPointerMove(50, application->pointerY, 0);
        }
        scroller.OnRelease();
    };
    content->widget->SetY(-1000);
    drag(400, -7, 10, 10); // 700 pixels a second upwards
    CHECK(scroller.tracker.releaseVelocityY == doctest::Approx(-700));
    CHECK(scroller.fling.duration == 500);
    // The glide covers half of what the release speed would in that time: 700 pixels a second over
    // 0.5 seconds are 350, and half of that is 175.
    CHECK(scroller.endY - scroller.startY == -175);
    // 600 milliseconds in all, longer than the 500 of the glide, so the list is at rest when its
    // position is checked. The drag itself had moved it by 70, from -1000 to -1070.
    for (int i = 0; i < 60; ++i) {
        sim::AdvanceTime(10);
        CAnimationManager::GetInstance()->Tick();
    }
    CHECK(content->widget->GetY() == -1070 - 175);

    content->widget->SetY(-20);
    // The drag alone would carry the list from -20 to 50, past its upper bound of 0.
    drag(400, 7, 10, 10);
    for (int i = 0; i < 60; ++i) {
        sim::AdvanceTime(10);
        CAnimationManager::GetInstance()->Tick();
    }
    CHECK(content->widget->GetY() == 0); // held at the bound

    // Moves that come microseconds apart give a speed whose glide passes any position a widget can take: the
    // list still glides the way it was flung and stops at the bound on that side.
    content->widget->SetY(-1500);
    application->pointerX = 50;
    application->pointerY = 100;
    scroller.OnPress();
    // 40 pixels in 10 microseconds are 4 million pixels a second.
    for (int i = 1; i <= 10; ++i) {
        sim::AdvanceMicroseconds(10);
        application->pointerY = 100 + 40 * i;
        scroller.tracker.OnPointerMove(50, application->pointerY, 0);
    }
    scroller.OnRelease();
    // Checks the direction by itself: an end position that wrapped around would lie on the wrong
    // side of the start.
    CHECK(scroller.endY > scroller.startY);
    for (int i = 0; i < 60; ++i) {
        sim::AdvanceTime(10);
        CAnimationManager::GetInstance()->Tick();
    }
    CHECK(content->widget->GetY() == 0);

    content->widget->SetY(-500);
    drag(400, 1, 10, 10); // ten pixels in all
    // 100 pixels a second count as no speed at all, so the list stays where the drag left it, at
    // -500 + 10.
    CHECK(scroller.tracker.releaseVelocityY == 0);
    CHECK(content->widget->GetY() == -490);

    // A release without a press of its own empties nobody's slot and flings on nothing.
    CDragTracker other;
    CKineticScroller idle{DRAG_Y};
    application->AddPointerListener(&other);
    idle.OnRelease();
    // The other tracker sits in slot 1, and a scroller that never took a slot must not clear it.
    CHECK(application->PointerListener(1) == &other);
    CHECK(idle.tracker.releaseVelocityY == 0);
    // The tracker is a local object while the application lives on, so it has to be taken off the
    // list before it goes.
    application->RemovePointerListener(1, &other);
}
