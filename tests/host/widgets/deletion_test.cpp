#include "tests/host/support/test.h"
#include "tests/host/widgets/item_scene.h"
#include "toolkit/widgets/animated_icon.h"
#include "toolkit/widgets/clock_item.h"
#include "toolkit/widgets/date_editor.h"
#include "toolkit/widgets/date_time_editor.h"
#include "toolkit/widgets/fade_image.h"
#include "toolkit/widgets/flow_panel.h"
#include "toolkit/widgets/image_button.h"
#include "toolkit/widgets/navigation_panel.h"
#include "toolkit/widgets/option_selector.h"
#include "toolkit/widgets/sliding_page_container.h"
#include "toolkit/widgets/static_text.h"
#include "toolkit/widgets/text_button.h"
#include "toolkit/widgets/text_edit.h"
#include "toolkit/widgets/time_editor.h"
#include "toolkit/widgets/toggle_switch.h"
#include "toolkit/widgets/tree_map_item.h"

namespace {

CSetupItemWidget* OnSwitch()
{
    auto* toggle = MakeItem<CToggleSwitch>(100, 100, 100, 30, 1);
    toggle->SetValueKind(ItemValueKind::ITEM_VALUE_BOOLEAN);
    toggle->SetValue(PoolValue(uint8_t{1}), 1);
    return toggle;
}

// A card with one item in it, which the focus enters.
CSetupItemWidget* Card()
{
    auto* card = MakeItem<CNavigationPanel>(100, 100, 100, 30, 6);
    auto* inside = new CTextButton(card->GetContentWidget());
    inside->Release();
    inside->GetWidget()->SetWidth(40);
    inside->GetWidget()->SetHeight(20);
    inside->SetFocusable(true);
    inside->RegisterFocus();
    return card;
}

template <typename Kind>
CSetupItemWidget* Editor(const EFI_TIME& time, ItemValueKind kind)
{
    auto* editor = MakeItem<Kind>(100, 100, 300, 40, 5);
    editor->SetValueKind(kind);
    editor->SetValue(PoolValue(time), sizeof(time));
    return editor;
}

} // namespace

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

TEST_CASE("items deleted by the callback of what they report, by the pointer, a key or the focus")
{
    MakeItemScene();
    enum class Act { Click, Enter, EnterTwice, Focus };
    EFI_TIME date{};
    date.Year = 2026;
    date.Month = 2;
    date.Day = 4;
    const struct {
        const char* name;
        std::function<CSetupItemWidget*()> make;
        Act act;
        uint32_t event;
    } cases[] = {
        {"switch clicked", [] { return OnSwitch(); }, Act::Click, ITEM_EVENT_ACTIVATED},
        {"switch by Enter", [] { return OnSwitch(); }, Act::Enter, ITEM_EVENT_ACTIVATED},
        {"image button clicked", [] { return MakeItem<CImageButton>(100, 100, 100, 30, 2); }, Act::Click,
         ITEM_EVENT_ACTIVATED},
        {"image button by Enter", [] { return MakeItem<CImageButton>(100, 100, 100, 30, 2); }, Act::Enter,
         ITEM_EVENT_ACTIVATED},
        {"static text clicked",
         [] {
             auto* text = MakeItem<CStaticText>(100, 100, 100, 30, 3);
             text->SetValueKind(ItemValueKind::ITEM_VALUE_TEXT);
             text->SetValue(PoolText(u"Gone"), 10);
             return text;
         },
         Act::Click, ITEM_EVENT_TEXT_CLICKED},
        {"fading picture clicked", [] { return MakeItem<CFadeImage>(100, 100, 100, 30, 4); }, Act::Click,
         ITEM_EVENT_ACTIVATED},
        {"date popup opening", [&] { return Editor<CDateEditor>(date, ItemValueKind::ITEM_VALUE_DATE); }, Act::Enter,
         ITEM_EVENT_PAGE_TIMER},
        {"date popup setting", [&] { return Editor<CDateEditor>(date, ItemValueKind::ITEM_VALUE_DATE); },
         Act::EnterTwice, ITEM_EVENT_ACTIVATED},
        {"time popup setting", [&] { return Editor<CTimeEditor>(date, ItemValueKind::ITEM_VALUE_TIME); },
         Act::EnterTwice, ITEM_EVENT_ACTIVATED},
        {"card taking the focus", [] { return Card(); }, Act::Focus, WIDGET_EVENT_RELAYOUT},
    };
    for (const auto& c : cases) {
        INFO(std::string{c.name});
        Reports.clear();
        CSetupItemWidget* item = c.make();
        CWidget* frame = item->GetWidget();
        bool deleted = false;
        OnReport = [&, frame](const Report& report) {
            if (report.event == c.event && frame->GetParent() == PageLayer()) {
                PageLayer()->RemoveChild(frame);
                deleted = true;
            }
        };
        switch (c.act) {
        case Act::Click:
            Click(160, 115);
            break;
        case Act::EnterTwice:
            CApplication::GetInstance()->SetFocus(frame);
            Key(u'\r');
            if (!deleted)
                Key(u'\r');
            break;
        case Act::Enter:
            CApplication::GetInstance()->SetFocus(frame);
            Key(u'\r');
            break;
        case Act::Focus:
            CApplication::GetInstance()->SetFocus(item->GetContentWidget()->GetFirstChild());
            break;
        }
        RunFor(100);
        OnReport = nullptr;
        CHECK(deleted);
        PointTo(600, 600);
        RunRounds(2);
    }
}
