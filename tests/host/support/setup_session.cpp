/*
 * Drives the simulated board from power-on into the graphical setup and then acts as the person at
 * it. Keys and tablet reports go in through the simulator, and simulated time must run after them
 * before the setup can respond. Waits that can fail are inside REQUIRE, so a test stops where the
 * road ends. The two readers at the end take their texts from the frontend's own widgets and
 * nodes, not from the screen.
 */
#include "tests/host/support/setup_session.h"

#include "board/drivers/pointer_service.h"
#include "common/pool.h"
#include "engine/post/post_state.h"
#include "frontend/control_binding.h"
#include "frontend/page_display.h"
#include "frontend/pages/advanced_frame.h"
#include "frontend/widget_events.h"
#include "tests/host/support/load_options.h"
#include "tests/host/support/test.h"
#include "toolkit/widgets/setup_item_widget.h"

#include <algorithm>

namespace fixture {

namespace {

// The time the firmware takes to reach the POST screen, and the time the advanced mode takes to settle.
constexpr uint32_t PostMs = 500, SettleMs = 300;
constexpr uint32_t ScreenWidth = 1024, ScreenHeight = 768;

bool AdvancedModeShown()
{
    // Both are needed: the log line tells that the mode was shown at some time, the flag that the
    // setup is running now.
    return SetupRunning && sim::LogContains("Setup: advanced mode shown");
}

} // namespace

void PowerOnIntoSetup()
{
    sim::PowerOn();
    sim::RunFor(PostMs);
    sim::Tap(SCAN_DELETE);
    REQUIRE(sim::RunUntil(AdvancedModeShown));
    sim::RunFor(SettleMs);
}

void EnterSetup()
{
    // Seeded before power-on, so that the boot already finds them; 0xFFFF is the timeout that
    // waits for a key without end.
    SeedVariable(u"Timeout", EFI_GLOBAL_VARIABLE, {0xFF, 0xFF});
    AddBootOption(1);
    PowerOnIntoSetup();
}

void OpenSimpleMode()
{
    sim::Tap(SCAN_F7);
    // The root is tested first, since two null pointers would otherwise count as the simple mode
    // being shown.
    REQUIRE(sim::RunUntil([] { return SimpleModeRoot && ShownPage == SimpleModeRoot; }, 2'000));
}

void SelectTab(EFI_FORM_ID form)
{
    constexpr int TabCount = 8;
    // At most eight presses, so a form that has no tab ends in the REQUIRE below and not in an
    // endless loop.
    for (int i = 0; i < TabCount && ShownFormId != form; ++i) {
        const EFI_FORM_ID shown = ShownFormId;
        sim::Tap(SCAN_RIGHT);
        REQUIRE(sim::RunUntil([shown] { return ShownFormId != shown; }, 2'000));
        sim::RunFor(PageSlideMs);
    }
    REQUIRE(ShownFormId == form);
}

void PointAt(uint32_t x, uint32_t y, uint8_t buttons)
{
    // Rounds up to the first tablet unit that lies in the pixel; rounding down could give a unit
    // that still belongs to the pixel before. The same holds for the rows.
    const uint32_t tabletX = (x * (board::TabletRange + 1) + ScreenWidth - 1) / ScreenWidth;
    const uint32_t tabletY = (y * (board::TabletRange + 1) + ScreenHeight - 1) / ScreenHeight;
    const uint8_t report[6] = {buttons,
                               static_cast<uint8_t>(tabletX),
                               static_cast<uint8_t>(tabletX >> 8),
                               static_cast<uint8_t>(tabletY),
                               static_cast<uint8_t>(tabletY >> 8),
                               0};
    board::TakeTabletReport(report);
}

void Click(uint32_t x, uint32_t y, uint32_t settleMs)
{
    PointAt(x, y);
    sim::RunFor(100);
    PointAt(x, y, POINTER_BUTTON_PRIMARY);
    sim::RunFor(100);
    PointAt(x, y);
    sim::RunFor(settleMs);
}

void QuickClick(uint32_t x, uint32_t y)
{
    PointAt(x, y);
    sim::RunFor(100);
    // No time runs between press and release, which is what sets this apart from Click.
    PointAt(x, y, POINTER_BUTTON_PRIMARY);
    PointAt(x, y);
    sim::RunFor(PageSlideMs);
}

std::u16string FrameHelpText()
{
    const CSetupItemWidget* help = FrameHelpNode() ? FrameHelpNode()->widget : nullptr;
    if (!help || !help->GetValueData())
        return {};
    return reinterpret_cast<const char16_t*>(help->GetValueData());
}

std::u16string TextOf(PAGE_ITEM* item)
{
    uint32_t length = 0;
    // The length comes back in bytes, so 10 bytes are 5 characters, and the buffer is the caller's
    // to free once copied.
    char16_t* text = GetNodeTexts(item, &length);
    // A value's item gives its bytes rather than a text: only what comes before an end counts.
    std::u16string copy = text ? std::u16string(text, length / sizeof(char16_t)) : std::u16string();
    // Without a zero find() gives npos, the largest value, and the minimum then keeps the whole
    // text.
    copy.resize(std::min(copy.size(), copy.find(u'\0')));
    FreePoolBuffer(text);
    return copy;
}

} // namespace fixture
