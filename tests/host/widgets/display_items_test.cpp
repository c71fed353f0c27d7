/*
 * Feeds a progress bar, a dial and a clock with known values and checks the numbers, sizes and
 * texts they show. Values for the bar and the dial go in as blocks of pool memory, and the results
 * are read back through the items' getters. The clock takes its time from the runtime services
 * instead, so its test sets that clock first and lets rounds of the loop pass before it reads a
 * changed time.
 */
#include "common/services.h"
#include "tests/host/support/test.h"
#include "tests/host/widgets/item_scene.h"
#include "toolkit/widgets/clock_item.h"
#include "toolkit/widgets/progress_bar.h"
#include "toolkit/widgets/tick_scale.h"

TEST_CASE("progress is a whole percentage of the maximum, capped, and never wraps")
{
    // With a maximum of 0 the value 50 still comes back as 50. The last row guards the product:
    // 50000000 * 100 is 5000000000, more than 32 bits hold.
    const struct {
        uint32_t value, maximum, percent;
    } cases[] = {{50, 200, 25},
                 {50, 0, 50},
                 {1, 3, 33},
                 {300, 200, 100},
                 {0xFFFFFFFF, 0xFFFFFFFF, 100},
                 {50000000, 100000000, 50}};
    for (const auto& c : cases)
        CHECK(ProgressPercent(c.value, c.maximum) == c.percent);

    MakeItemScene();
    auto* bar = MakeItem<CProgressBar>(100, 100, 202, 20);
    bar->SetValue(PoolValue(uint32_t{50}), 200);
    // Of the 202 pixels 200 can fill, so 50 of 200, or 25 percent, gives 50.
    CHECK(bar->GetBar()->GetWidth() == 50);
    bar->SetValue(PoolValue(uint32_t{500}), 200);
    CHECK(bar->GetBar()->GetWidth() == 200);
}

TEST_CASE("a dial numbers its major ticks and turns its needles to the value")
{
    uint32_t numbers[16] = {};
    REQUIRE(CTickScale::TickNumbers(0, 270, numbers, 16) == 10);
    CHECK(numbers[0] == 0);
    CHECK(numbers[1] == 100);
    CHECK(numbers[9] == 900);
    // A sweep of 270 is numbered at both ends, 270 / 30 + 1 = 10; on a full circle the ends meet,
    // which leaves 360 / 30 = 12.
    CHECK(CTickScale::TickNumbers(0, 360, numbers, 16) == 12);

    MakeItemScene();
    Attributes attributes;
    attributes.Number(static_cast<LayoutAttr>(517), 0).Number(static_cast<LayoutAttr>(518), 270);
    auto* dial = MakeItem<CTickScale>(100, 100, 200, 200, 1, attributes.List());
    dial->SetValue(PoolValue(uint16_t{450}), 2);
    CHECK(dial->GetNeedleAngle() == 225);
    CHECK(dial->GetText() == u"450");
    // The label reads the value by the item's kind: all ones are -1 on a signed dial, 65535 on an unsigned one.
    const struct {
        ItemValueKind kind;
        const char16_t* text;
    } kinds[] = {{ItemValueKind::ITEM_VALUE_INT16, u"-1"}, {ItemValueKind::ITEM_VALUE_UINT16, u"65535"}};
    for (const auto& c : kinds) {
        dial->SetValueKind(c.kind);
        dial->SetValue(PoolValue(uint16_t{0xFFFF}), 2);
        CHECK(dial->GetText() == c.text);
    }
    RunRounds(2);
}

TEST_CASE("the clock shows the time, the date and the weekday, and follows the real-time clock")
{
    MakeItemScene();
    EFI_TIME time{};
    time.Year = 2026;
    time.Month = 2;
    time.Day = 4;
    time.Hour = 9;
    time.Minute = 5;
    REQUIRE(RuntimeServices->SetTime(&time) == EFI_SUCCESS);
    auto* clock = MakeItem<CClock>(100, 100, 170, 60, 12);
    clock->ApplyAttributes(nullptr);
    CHECK(clock->GetTimeText() == u"09:05");
    CHECK(clock->GetDateText() == u"02/04/2026");
    CHECK(clock->GetWeekdayText() == u"Wednesday");

    time.Minute = 6;
    REQUIRE(RuntimeServices->SetTime(&time) == EFI_SUCCESS);
    RunFor(150);
    // The last digit is left open, so the check holds whether or not the clock moves on from 09:06
    // during the rounds.
    CHECK(clock->GetTimeText().substr(0, 4) == u"09:0");
    CHECK(clock->GetTimeText() != u"09:05");

    const CWidget* button = clock->GetButton()->GetWidget();
    Click(button->GetScreenX() + 5, button->GetScreenY() + 5);
    // This point lies 10 pixels inside the item's left and lower edges, away from the corner of
    // the button used above.
    Click(110, 150);
    CHECK(ReportsOf(ITEM_EVENT_ACTIVATED).size() == 2);
    clock->SetItemState(ItemState::Disabled);
    Click(110, 150);
    CHECK(ReportsOf(ITEM_EVENT_ACTIVATED).size() == 2);
}
