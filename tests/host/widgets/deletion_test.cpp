#include "tests/host/support/test.h"
#include "tests/host/widgets/item_scene.h"
#include "toolkit/widgets/animated_icon.h"
#include "toolkit/widgets/clock_item.h"
#include "toolkit/widgets/fade_image.h"
#include "toolkit/widgets/flow_panel.h"
#include "toolkit/widgets/option_selector.h"
#include "toolkit/widgets/sliding_page_container.h"
#include "toolkit/widgets/text_button.h"
#include "toolkit/widgets/text_edit.h"
#include "toolkit/widgets/tree_map_item.h"

// Each item is taken away while something of it is under way; the sanitizers judge what follows.
TEST_CASE("items deleted while pressed, dragged, animated or timed leave nothing running")
{
    MakeItemScene();
    Attributes size;
    size.Number(LayoutAttr::LAYOUT_ATTR_WIDTH, 100).Number(LayoutAttr::LAYOUT_ATTR_HEIGHT, 40);

    // Pressed and dragged: the item goes between the press and the release.
    auto* flow = MakeItem<CFlowPanel>(0, 0, 600, 100, 1);
    auto* item = new CTextButton(flow->GetContentWidget());
    item->Release();
    item->ApplyAttributes(size.List());
    PointTo(50, 20);
    sim::SetPointerButtons(POINTER_BUTTON_PRIMARY);
    RunRounds(2);
    PointTo(80, 20);
    flow->GetContentWidget()->RemoveChild(item->GetWidget());
    PointTo(120, 25);
    sim::SetPointerButtons(0);
    RunRounds(3);

    // Animated: a sliding page, a fading picture and a running icon go mid-way.
    auto* page = MakeItem<CSlidingPageContainer>(0, 200, 300, 100, 2);
    page->Slide(0, 200, 300, 200, 300, 200);
    auto* fade = MakeItem<CFadeImage>(400, 200, 100, 100, 3);
    fade->StartTransition();
    auto* icon = MakeItem<CAnimatedIcon>(600, 200, 40, 40, 4);
    icon->SetRunning(true);
    RunFor(100);
    for (CSetupItemWidget* gone : std::initializer_list<CSetupItemWidget*>{page, fade, icon})
        PageLayer()->RemoveChild(gone->GetWidget());
    RunFor(600);

    // Timed: a clock and a page with a timer go before their next tick.
    auto* clock = MakeItem<CClock>(0, 400, 170, 60, 5);
    clock->ApplyAttributes(nullptr);
    Attributes timed;
    timed.Number(LayoutAttr::LAYOUT_ATTR_PAGE_TIMER, 1, 1);
    auto* timedPage = MakeItem<CPageContainer>(300, 400, 100, 100, 6, timed.List());
    RunFor(150);
    PageLayer()->RemoveChild(clock->GetWidget());
    PageLayer()->RemoveChild(timedPage->GetWidget());
    const size_t ticks = Reports.size();
    RunFor(500);
    CHECK(Reports.size() == ticks);
}

TEST_CASE("items deleted by their own callbacks: an edit confirming, a tree-map row opening")
{
    MakeItemScene();
    const auto removeOnReport = [](CSetupItemWidget* item) {
        CWidget* frame = item->GetWidget();
        OnReport = [frame](const Report& report) {
            if (report.event == ITEM_EVENT_ACTIVATED && frame->GetParent())
                frame->GetParent()->RemoveChild(frame);
        };
    };

    auto* edit = MakeItem<CTextEdit>(0, 0, 200, 32, 1);
    struct {
        LayoutKind kind;
        uint16_t minimum, maximum;
    } limits{LayoutKind::TextLimits, 0, 8};
    edit->SetLayoutKind(LayoutKind::TextLimits);
    edit->SetLayoutData(PoolValue(limits));
    edit->SetValueKind(ItemValueKind::ITEM_VALUE_TEXT);
    edit->SetValue(PoolText(u"abc"), 8);
    CApplication::GetInstance()->SetFocus(edit->GetWidget());
    removeOnReport(edit);
    ReportDataSize = 2;
    Key(u'\r');
    RunRounds(2);

    auto* row = MakeItem<CTreeMapItem>(0, 100, 300, 23, 2);
    row->SetValueKind(ItemValueKind::ITEM_VALUE_TEXT);
    row->SetValue(PoolText(u"Row"), 8);
    removeOnReport(row);
    ReportDataSize = 4;
    Click(50, 110);
    RunRounds(2);
    OnReport = nullptr;
    CHECK(ReportsOf(ITEM_EVENT_ACTIVATED).size() == 2);
}
