// What the advanced frame costs on the screen, in units of one full-screen alpha blend by pixman measured in the
// same run: a focus move, one frame of the page slide, and a change to a built page of 30 rows, each with the
// compositor's render and paint passes that put it on the screen.
#include "engine/forms/setup_model.h"
#include "engine/post/post_state.h"
#include "frontend/control_binding.h"
#include "frontend/page_display.h"
#include "frontend/pages/advanced_frame.h"
#include "frontend/pages/form_pages.h"
#include "frontend/widget_events.h"
#include "tests/bench/bench.h"
#include "tests/firmware/hardware.h"
#include "tests/firmware/keyboard.h"
#include "tests/firmware/machine.h"
#include "tests/firmware/processor.h"
#include "tests/host/support/form_driver.h"
#include "toolkit/application.h"
#include "toolkit/compositor.h"
#include "toolkit/widget.h"

#include <pixman.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

namespace {

constexpr EFI_GUID BenchFormSet = "C4D5E6F7-0819-42A3-B4C5-D6E7F8091A2B"_guid;
constexpr uint16_t Rows = 30;
constexpr int32_t Width = 1024, Height = 768;

// One form of 30 one-of questions.
std::vector<uint8_t> FormSet()
{
    ifr::Builder ops;
    ops.FormSet(BenchFormSet, 1).VarStore(1, Rows, "BenchStore");
    ops.Form(1, 2);
    for (uint16_t id = 1; id <= Rows; ++id) {
        ops.OneOf({.prompt = 3, .id = id, .varStore = 1, .offset = static_cast<uint16_t>(id - 1)})
            .Option(4, 0x10, EFI_IFR_TYPE_NUM_SIZE_8, 0)
            .Option(5, 0, EFI_IFR_TYPE_NUM_SIZE_8, 1)
            .End();
    }
    ops.End().End();
    std::vector<std::u16string> texts = {u"Bench", u"Rows", u"A row of the bench", u"Off", u"On"};
    return ifr::PackageList(BenchFormSet, {ops.Package(), ifr::StringPackage("en-US", texts)});
}

// What the loop does after an event: the render pass, then the paint pass.
void PutOnScreen()
{
    CCompositor* compositor = CCompositor::GetInstance();
    compositor->OnEventHook(EVENT_HOOK_RENDER, 0);
    compositor->OnEventHook(EVENT_HOOK_PAINT, 0);
}

double Median(std::vector<double> times)
{
    std::ranges::sort(times);
    return times[times.size() / 2];
}

// The timed part of each run only; `prepare` sets it up untimed.
template <typename Prepare, typename Work>
double TimeRuns(Prepare prepare, Work work, int runs = 15)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        prepare(i);
        const auto start = std::chrono::steady_clock::now();
        work(i);
        times.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return Median(times);
}

double BlendSeconds()
{
    std::vector<uint32_t> source(size_t{Width} * Height, 0x80336699), target(size_t{Width} * Height, 0xFF0E141B);
    pixman_image_t* from = pixman_image_create_bits(PIXMAN_a8r8g8b8, Width, Height, source.data(), Width * 4);
    pixman_image_t* to = pixman_image_create_bits(PIXMAN_a8r8g8b8, Width, Height, target.data(), Width * 4);
    const double seconds = MeasureSeconds(
        [&] { pixman_image_composite32(PIXMAN_OP_OVER, from, nullptr, to, 0, 0, 0, 0, 0, 0, Width, Height); }, 15);
    pixman_image_unref(from);
    pixman_image_unref(to);
    return seconds;
}

uint16_t PageIndexOfForm(EFI_FORM_ID formId, const EFI_GUID* formSet = nullptr)
{
    for (size_t i = 0; i < SetupData.pages.size(); ++i) {
        const SETUP_PAGE_RECORD* page = SetupData.pages[i];
        if (!IsLivePage(page) || page->formId != formId)
            continue;
        if (!formSet || PageFormSetGuid(*page) == *formSet)
            return static_cast<uint16_t>(i);
    }
    return NoPage;
}

// The focusable item of each row of a form page that has one.
std::vector<CWidget*> Focusables(PAGE_NODE* page)
{
    std::vector<CWidget*> found;
    for (PAGE_NODE* group = FirstChild(FindFirstItemList(page)); group; group = group->next) {
        CWidget* frame = NodeFrame(group);
        if (CWidget* item = frame ? frame->FindNextFocusable(frame->GetFirstChild()) : nullptr)
            found.push_back(item);
    }
    return found;
}

} // namespace

void RunBenchmark()
{
    sim::FormDriver driver{1};
    driver.buffer.assign(Rows, 0);
    driver.Publish(FormSet());
    sim::PowerOn();
    sim::RunFor(500);
    sim::Tap(SCAN_DELETE);
    // A run that cannot measure says so with a figure over its limit.
    const auto cannot = [](const char* what) { ReportFigure(what, 1, 0); };
    if (!sim::RunUntil([] { return SetupRunning && sim::LogContains("Setup: advanced mode shown"); }))
        return cannot("frame.advanced_mode_not_shown");
    sim::RunFor(1'000);
    const uint16_t bench = PageIndexOfForm(1, &BenchFormSet);
    const uint16_t tuning = PageIndexOfForm(10009);
    if (bench == NoPage || tuning == NoPage)
        return cannot("frame.pages_not_found");
    // Both pages are built and have been on the screen once.
    SelectFormPage(bench);
    PutOnScreen();
    // Its rows, and the link to the page that it hangs under.
    if (Focusables(CurrentFormPage).size() < Rows)
        return cannot("frame.bench_page_without_its_rows");
    SelectFormPage(tuning);
    PutOnScreen();

    const double blend = BlendSeconds();

    PAGE_NODE* page = CurrentFormPage;
    const std::vector<CWidget*> rows = Focusables(page);
    if (rows.size() < 2)
        return cannot("frame.tuning_page_without_rows");
    CApplication* application = CApplication::GetInstance();
    const double focus = TimeRuns([](int) {},
                                  [&](int i) {
                                      application->SetFocus(rows[i % 2 ? 0 : 1]);
                                      PutOnScreen();
                                  });

    // A frame of the slide: the page comes in from the right while the one before it fades.
    CWidget* frame = NodeFrame(page);
    const int32_t home = frame->GetX();
    const double slide = TimeRuns([](int) {},
                                  [&](int i) {
                                      frame->SetX(home + (i % 2 ? 40 : 80));
                                      PutOnScreen();
                                  });
    frame->SetX(home);
    PutOnScreen();

    const double change = TimeRuns(
        [&](int) {
            SelectFormPage(tuning);
            PutOnScreen();
        },
        [&](int) {
            SelectFormPage(bench);
            PutOnScreen();
        });

    ReportFigure("frame.focus_move_in_blends", focus / blend, 3);
    ReportFigure("frame.page_slide_frame_in_blends", slide / blend, 4);
    ReportFigure("frame.change_to_built_30_row_page_in_blends", change / blend, 20);
}
