#include "tests/host/textpages/text_pages_fixture.h"

#include "engine/forms/controls/list_box_control.h"
#include "engine/forms/setup_model.h"
#include "engine/setup_hotkeys.h"
#include "engine/text/text_screen.h"
#include "tests/firmware/keyboard.h"
#include "tests/firmware/memory.h"
#include "tests/firmware/processor.h"
#include "tests/firmware/text_console.h"

namespace {

KEY_CODE_DATA KeyOf(uint16_t scanCode, char16_t character, uint32_t shift = 0)
{
    KEY_CODE_DATA key{};
    key.Key = {scanCode, character};
    key.KeyState.KeyShiftState = shift ? EFI_SHIFT_STATE_VALID | shift : 0;
    return key;
}

} // namespace

TEST_CASE("the hot keys are the rows of the setup's table, wanted without a shift key")
{
    struct Case {
        KEY_CODE_DATA key;
        bool hot;
    };
    const Case cases[] = {
        {KeyOf(SCAN_F3, 0), true},  {KeyOf(SCAN_F3, 0, EFI_LEFT_SHIFT_PRESSED), false},
        {KeyOf(SCAN_F11, 0), true}, {KeyOf(SCAN_ESC, 0), true},
        {KeyOf(SCAN_F4, 0), false}, {KeyOf(0, u'a'), false},
    };
    for (const Case& c : cases)
        CHECK(IsHotKey(c.key) == c.hot);

    TextPages pages{80, 24};
    REQUIRE(pages.application->hotKeyCount == SetupHotKeyTable.size());
    // F11's handler does nothing, in the engine itself; the others belong to the graphical front end.
    CHECK(pages.Key(0, SCAN_F11) == EFI_SUCCESS);
    // A key that nobody takes passes on, unless it carries neither scan code nor character.
    CHECK(pages.Key(u'x') == EFI_UNSUPPORTED);
    CHECK(pages.Key(0, 0) == EFI_SUCCESS);
}

TEST_CASE("a click on the key-help frame acts by its row, and only in the layout of the screen's size")
{
    TextPages pages{80, 24};
    pages.OpenTab(u"Advanced");
    REQUIRE(pages.FocusPrompt(u"USB Configuration"));
    const uint32_t advanced = ActivePageIndex();
    pages.Key(u'\r');
    const uint32_t usb = ActivePageIndex();
    REQUIRE(usb != advanced);
    // Three rows below the top nothing acts; eight rows below goes back.
    pages.Click(60, 13 + 3, 4);
    CHECK(ActivePageIndex() == usb);
    pages.Click(60, 13 + 8, 4);
    CHECK(ActivePageIndex() == advanced);

    // The general help is not offered on the root page.
    ActivePageIndex() = 0;
    CHECK(pages.Click(60, 13 + 4, 4) == EFI_SUCCESS);
    CHECK(!pages.Shows(u"\u250C"));
    ActivePageIndex() = advanced;
    pages.Answered([&] { pages.Click(60, 13 + 4, 4); }, {u'\x1B'});
    CHECK(pages.boxScreen.find(u"General Help") != std::u16string::npos);
    CHECK(pages.boxScreen.find(u"\u250C") != std::u16string::npos);
    CHECK(ActivePageIndex() == advanced);
}

TEST_CASE("a 100 x 31 screen uses only its own hot clicks")
{
    TextPages pages{100, 31};
    pages.OpenTab(u"Advanced");
    REQUIRE(pages.FocusPrompt(u"USB Configuration"));
    const uint32_t advanced = ActivePageIndex();
    pages.Key(u'\r');
    const uint32_t usb = ActivePageIndex();
    // The key-help row of the narrow layout lies in the wide layout's main area.
    pages.Click(60, 13 + 8, 4);
    CHECK(ActivePageIndex() == usb);
    pages.Click(70, 16 + 8, 4);
    CHECK(ActivePageIndex() == advanced);
}

TEST_CASE("a page record without a form set counts as an empty page")
{
    TextPages pages{80, 24};
    const uint32_t count = pages.application->pageCount;
    SETUP_PAGE_RECORD empty{};
    CHECK(ApplicationMethods.AppendPage(pages.application, &empty) == EFI_SUCCESS);
    CHECK(pages.application->pageCount == count + 1);
    CHECK(pages.application->pages[count] == nullptr);
}

TEST_CASE(
    "a page that cannot be made keeps its place, and a page without one of its frames still paints and takes keys")
{
    TextPages pages{80, 24};
    pages.OpenTab(u"Advanced");
    const uint32_t advanced = ActivePageIndex();
    const SETUP_PAGE_RECORD* record = SetupData.pages[advanced];

    // The array grows, then the page object finds no memory: the entry stays empty but counts.
    const uint32_t count = pages.application->pageCount;
    sim::FailAllocations(1);
    CHECK(ApplicationMethods.AppendPage(pages.application, record) == EFI_OUT_OF_RESOURCES);
    sim::StopFailingAllocations();
    CHECK(pages.application->pageCount == count + 1);
    CHECK(pages.application->pages[count] == nullptr);
    CHECK(ApplicationMethods.AppendPage(pages.application, record) == EFI_SUCCESS);
    CHECK(pages.application->pageCount == count + 2);
    CHECK(pages.application->pages[count + 1] != nullptr);
    // Nothing is on screen for the empty entry, and keys find no page to reach.
    ActivePageIndex() = count;
    pages.Paint();
    CHECK(pages.Key(0, SCAN_DOWN) != EFI_SUCCESS);

    // The page again, with its title line lost to a failed allocation.
    ActivePageIndex() = advanced;
    PAGE_OBJECT*& slot = pages.application->pages[advanced];
    slot->methods->Release(slot, true);
    UI_OBJECT* page = nullptr;
    REQUIRE(ConstructPage(&page) == EFI_SUCCESS);
    sim::FailAllocations(1);
    page->methods->LoadRecord(page, record);
    sim::StopFailingAllocations();
    slot = static_cast<PAGE_OBJECT*>(page);
    REQUIRE(PageFrame(*slot, FrameTitle) == nullptr);
    REQUIRE(PageFrame(*slot, FrameMain) != nullptr);
    ClearTextScreen();
    pages.Paint();
    CHECK(pages.Row(0).find_first_not_of(u' ') == std::u16string::npos);
    CHECK(pages.Shows(u"\u25BA CPU Configuration"));
    const uint32_t focus = pages.Main().focusIndex;
    CHECK(pages.Key(0, SCAN_DOWN) == EFI_SUCCESS);
    CHECK(pages.Main().focusIndex != focus);
}

TEST_CASE("Esc goes back along the pages visited, and on a top page with no history changes nothing")
{
    TextPages pages{80, 24};
    pages.OpenTab(u"Advanced");
    const uint32_t advanced = ActivePageIndex();
    CHECK(pages.PageKey(0, SCAN_ESC) == EFI_NOT_FOUND);
    CHECK(ActivePageIndex() == advanced);

    REQUIRE(pages.FocusPrompt(u"Storage Configuration"));
    pages.Key(u'\r');
    const uint32_t storage = ActivePageIndex();
    CHECK(storage != advanced);
    pages.Scan(SCAN_ESC);
    CHECK(ActivePageIndex() == advanced);
    // The focus went back to the first question of the page left.
    REQUIRE(pages.FocusPrompt(u"CPU Configuration"));
    pages.Key(u'\r');
    pages.Scan(SCAN_ESC);
    CHECK(ActivePageIndex() == advanced);
}

TEST_CASE("a bar too narrow for its tabs shows the group of the current tab with marks for the others")
{
    TextPages pages{80, 24};
    pages.OpenTab(u"Advanced");
    FRAME_OBJECT* menu = PageFrame(pages.Page(), FrameMenuLine);
    REQUIRE(menu);
    auto& bar = *static_cast<LIST_BOX_CONTROL*>(FrameControl(*menu, 0));
    ListBoxControlMethods.SetBarWidth(&bar, 30);
    pages.Paint();
    CHECK(bar.groupIndex == 1);
    const std::u16string shown = pages.Row(1).substr(0, 30);
    CHECK(shown.find(u" Advanced  Monitor ") != std::u16string::npos);
    CHECK(shown.find(u"Tuning") == std::u16string::npos);
    CHECK(shown.find(u"Boot") == std::u16string::npos);
    CHECK(pages.Row(1)[bar.left] == u'\u25C4');
    CHECK(pages.Row(1)[79] == u'\u25BA');
}

TEST_CASE("the tab bar does nothing without tabs, and a circle of parents ends the climb")
{
    TextPages pages{80, 24};
    UI_OBJECT* object = nullptr;
    REQUIRE(ListBoxControlMethods.Construct(&object) == EFI_SUCCESS);
    auto& bar = *static_cast<LIST_BOX_CONTROL*>(object);
    ACTION_OBJECT actions{};
    actions.methods = pages.application->actions->methods;
    actions.current.kind = ACTION_KEY;
    actions.current.key.Key = {SCAN_LEFT, 0};
    pages.OpenTab(u"Main");
    CHECK(object->methods->ProcessAction(object, &actions) == EFI_SUCCESS);
    CHECK(bar.tabCount == 0);

    // Two pages that name each other as parent.
    SETUP_PAGE_RECORD& first = *SetupData.pages[3];
    SETUP_PAGE_RECORD& second = *SetupData.pages[4];
    first.parentPageId = second.pageId;
    second.parentPageId = first.pageId;
    SETUP_CONTROL_RECORD record{};
    record.handle = first.handle;
    record.flags = ControlLoadable;
    record.type = ControlType::Label;
    static uint8_t formSetOp[2] = {EFI_IFR_FORM_SET_OP, 2};
    record.questionOp = reinterpret_cast<EFI_IFR_OP_HEADER*>(formSetOp);
    record.pageId = first.pageId;
    CHECK(BuildTabList(bar, &record) == EFI_SUCCESS);
    CHECK(bar.subPage == 1);
    object->methods->Release(object, true);
}

TEST_CASE("a tab order that names a form more often than there are pages gives each of its tabs a place")
{
    TextPages pages{80, 24};
    pages.OpenTab(u"Advanced");
    const SETUP_PAGE_RECORD& advanced = *SetupData.pages[ActivePageIndex()];
    const FORMSET_TAB_ORDER_ENTRY entry{SetupData.formSets[advanced.formSetIndex]->guid, advanced.formId, nullptr};
    TabOrder.enabled = true;
    for (size_t i = 0; i <= SetupData.pages.size(); ++i)
        REQUIRE(TabOrder.entries.Append(entry));
    UI_OBJECT* object = nullptr;
    REQUIRE(ListBoxControlMethods.Construct(&object) == EFI_SUCCESS);
    auto& bar = *static_cast<LIST_BOX_CONTROL*>(object);
    SETUP_CONTROL_RECORD record{};
    record.handle = advanced.handle;
    record.flags = ControlLoadable;
    record.type = ControlType::Label;
    static uint8_t formSetOp[2] = {EFI_IFR_FORM_SET_OP, 2};
    record.questionOp = reinterpret_cast<EFI_IFR_OP_HEADER*>(formSetOp);
    record.pageId = advanced.pageId;
    CHECK(BuildTabList(bar, &record) == EFI_SUCCESS);
    CHECK(bar.tabCount == SetupData.pages.size() + 1);
    CHECK(bar.tabs[bar.tabCount - 1].pageId == advanced.pageId);
    object->methods->Release(object, true);
    TabOrder.enabled = false;
    TabOrder.entries.Clear();
}

TEST_CASE("a round of the browser paints the page, takes the key that came and hands it on")
{
    TextPages pages{80, 24};
    pages.OpenTab(u"Advanced");
    REQUIRE(pages.FocusPrompt(u"USB Configuration"));
    const uint32_t advanced = ActivePageIndex();
    static EFI_STATUS status = EFI_NOT_STARTED;
    static APPLICATION_OBJECT* application = pages.application;
    // Rounds run until one has taken a key; the timer's ticks come between.
    sim::Start([] {
        do
            status = RunApplicationRound(*application);
        while (application->actions->current.kind != ACTION_KEY);
    });
    sim::RunFor(100);
    sim::Tap(u'\r');
    REQUIRE(sim::RunToEnd());
    CHECK(status == EFI_SUCCESS);
    CHECK(ActivePageIndex() != advanced);
}
