// The pool that the setup holds at 1024 x 768: its peak from power-on through a thousand page changes, and what the
// live pool grew by between the hundredth change and the thousandth, on the same page each time. The first rounds of
// the tabs slide their pages in; then the slide is turned off, since it only draws and would take most of the run.
#include "engine/post/post_state.h"
#include "engine/variables/variable_cache.h"
#include "frontend/pages/advanced_frame.h"
#include "tests/bench/bench.h"
#include "tests/firmware/hardware.h"
#include "tests/firmware/keyboard.h"
#include "tests/firmware/machine.h"
#include "tests/firmware/memory.h"
#include "tests/firmware/processor.h"

#include <cstdint>

namespace {

constexpr double MiB = 1024.0 * 1024.0;
constexpr int Changes = 1'000, Warm = 100;
// The glyph caches still fill as readings show digits at sizes not drawn before; a leak of one small block a change
// would be some 14 KiB.
constexpr double GrowthLimitKib = 8;
// Long enough for a page's slide to end.
constexpr uint64_t SettleMilliseconds = 400;
constexpr EFI_GUID SetupVendor = "EC87D643-EBA4-4BB5-A1E5-3F3E36B20DA9"_guid;
constexpr size_t PageAnimationByte = 453; // 1: off

// The tab to the right, or the first one again after the last; true when another form is shown.
bool ChangePage()
{
    const EFI_FORM_ID before = ShownFormId;
    sim::Tap(SCAN_RIGHT);
    sim::RunFor(SettleMilliseconds);
    return ShownFormId != before;
}

} // namespace

void RunBenchmark()
{
    const auto cannot = [](const char* what) { ReportFigure(what, 1, 0); };
    sim::ResetPeakPoolBytes();
    sim::PowerOn();
    sim::RunFor(500);
    sim::Tap(SCAN_DELETE);
    if (!sim::RunUntil([] { return SetupRunning && sim::LogContains("Setup: advanced mode shown"); }))
        return cannot("pool.advanced_mode_not_shown");
    sim::RunFor(1'000);
    const EFI_FORM_ID first = ShownFormId;

    // Whole rounds of the tabs, so that the two counts are taken on the same page.
    size_t tabs = 0;
    do {
        if (!ChangePage())
            return cannot("pool.page_not_changed");
        ++tabs;
    } while (ShownFormId != first && tabs < 64);
    if (ShownFormId != first)
        return cannot("pool.tabs_do_not_come_round");

    for (size_t tab = 0; tab < tabs; ++tab) {
        if (!ChangePage())
            return cannot("pool.page_not_changed");
    }
    uint8_t* setup = nullptr;
    size_t size = 0;
    if (EFI_ERROR(FindCachedVariable(u"Setup", SetupVendor, reinterpret_cast<void**>(&setup), &size)) ||
        size <= PageAnimationByte)
        return cannot("pool.no_setup_variable");
    setup[PageAnimationByte] = 1;

    const int rounds = Changes / static_cast<int>(tabs), warmRounds = Warm / static_cast<int>(tabs) + 1;
    size_t warm = 0;
    for (int round = 1; round < rounds; ++round) {
        if (round == warmRounds)
            warm = sim::PoolBytes();
        for (size_t tab = 0; tab < tabs; ++tab) {
            if (!ChangePage())
                return cannot("pool.page_not_changed");
        }
    }
    const double grown = static_cast<double>(sim::PoolBytes()) - static_cast<double>(warm);

    ReportFigure("pool.peak_in_setup_mib", static_cast<double>(sim::PeakPoolBytes()) / MiB, 64);
    ReportFigure("pool.growth_over_page_changes_kib", grown / 1024.0, GrowthLimitKib);
}
