/*
 * Runs the option selector, its drop-down list and the stand-alone list through keys, clicks and
 * new data. Each case sets up a scene and builds items from an option array in pool memory and a
 * 16-bit index, then reads back reports, focus, texts or screen pixels. Choosing from an open
 * selector closes it and sends one report with the new index, while escape closes it without any.
 * TransitionIdle is 0 while a selector's list is open and 1 again after a choice.
 */
#include "tests/firmware/display.h"
#include "tests/host/support/test.h"
#include "tests/host/widgets/item_scene.h"
#include "toolkit/widgets/option_list.h"
#include "toolkit/widgets/option_selector.h"
#include "toolkit/widgets/page_container.h"
#include "toolkit/widgets/popup_state.h"
#include "toolkit/widgets/theme.h"

namespace {

// The record and the entries are separate pool blocks, as FreeLayoutData expects them for an
// option array. The entries only point at the texts, so callers must pass literals or other
// strings that outlive the item.
OPTION_ARRAY* MakeOptions(std::initializer_list<const char16_t*> texts)
{
    auto* array = static_cast<OPTION_ARRAY*>(AllocZeroedPool(sizeof(OPTION_ARRAY)));
    auto* entries = static_cast<OPTION_ENTRY*>(AllocZeroedPool(texts.size() * sizeof(OPTION_ENTRY)));
    size_t i = 0;
    for (const char16_t* text : texts)
        entries[i++] = {LayoutKind::OptionEntry, 0, ItemValueKind::ITEM_VALUE_TEXT, text};
    *array = {LayoutKind::OptionArray, uint32_t(texts.size()), entries, nullptr};
    return array;
}

// The value is a two-byte index into the options. The item covers 100 to 400 across and starts at
// 100 down, which the clicks below rely on, and its number 3 comes back in the reports.
template <typename Item>
Item* MakeOptionItem(std::initializer_list<const char16_t*> texts, uint16_t selected, int32_t height = 30)
{
    auto* item = MakeItem<Item>(100, 100, 300, height, 3);
    item->SetLayoutKind(LayoutKind::OptionArray);
    item->SetLayoutData(MakeOptions(texts));
    item->SetValueKind(ItemValueKind::ITEM_VALUE_OPTION);
    item->SetValue(PoolValue(selected), 2);
    return item;
}

} // namespace

TEST_CASE("a closed selector changes its choice with + and -, wrapping, and reports each")
{
    MakeItemScene();
    auto* selector = MakeOptionItem<COptionSelector>({u"Auto", u"Enabled", u"Disabled"}, 2);
    CHECK(selector->GetText() == u"Disabled");
    CApplication::GetInstance()->SetFocus(selector->GetWidget());
    // Index 2 is the last option, so + wraps round to 0, and the - below wraps from 0 back to 2.
    Key(u'+');
    CHECK_FALSE(selector->IsListOpen());
    CHECK(ReportsOf(ITEM_EVENT_ACTIVATED) == std::vector<Report>{{3, ITEM_EVENT_ACTIVATED, 0}});
    Key(u'-');
    CHECK(ReportsOf(ITEM_EVENT_ACTIVATED).back().value == 2);
    // The list stays disabled while closed, so that a click on where it would be reaches nothing.
    CHECK_FALSE(selector->GetList()->GetWidget()->GetEnabled());
}

TEST_CASE("an open selector's list is walked by keys, escape puts the look back, Enter chooses and closes")
{
    MakeItemScene();
    auto* selector = MakeOptionItem<COptionSelector>({u"One", u"Two", u"Three"}, 0);
    CApplication::GetInstance()->SetFocus(selector->GetWidget());
    Key(u'\r');
    REQUIRE(selector->IsListOpen());
    // An open list holds the flag at 0; it has to come back to 1 once the list is closed.
    CHECK(TransitionIdle == 0);
    COptionList* list = selector->GetList();
    Key(SCAN_DOWN);
    Key(SCAN_DOWN);
    Key(SCAN_DOWN); // stays on the last row
    CHECK(list->GetFocusedIndex() == 2);
    Key(SCAN_ESC);
    // Escape returns the focus to the row of the current choice, row 0, so the walk down to row 2
    // leaves no trace.
    CHECK(list->GetFocusedIndex() == 0);
    CHECK_FALSE(selector->IsListOpen());
    CHECK(ReportsOf(ITEM_EVENT_ACTIVATED).empty());

    Key(u'\r');
    Key(SCAN_UP); // stays on row 0
    CHECK(list->GetFocusedIndex() == 0);
    Key(SCAN_DOWN);
    Key(u'\r');
    CHECK_FALSE(selector->IsListOpen());
    CHECK(TransitionIdle == 1);
    // Neither the walk with the arrow keys nor the escaped first round has reported anything; the
    // choice of row 1 is the sole report.
    CHECK(ReportsOf(ITEM_EVENT_ACTIVATED) == std::vector<Report>{{3, ITEM_EVENT_ACTIVATED, 1}});
}

TEST_CASE("a click opens the list and a click on a row chooses it")
{
    MakeItemScene();
    auto* selector = MakeOptionItem<COptionSelector>({u"One", u"Two", u"Three"}, 0);
    // The closed selector covers 100 to 130 down, so this point is inside it.
    Click(150, 115);
    REQUIRE(selector->IsListOpen());
    // The row's position is asked for only now, with the list open, and in screen coordinates,
    // which is what Click takes.
    const CWidget* row = selector->GetList()->RowAt(1)->GetWidget();
    Click(row->GetScreenX() + 20, row->GetScreenY() + row->GetHeight() / 2);
    CHECK_FALSE(selector->IsListOpen());
    CHECK(ReportsOf(ITEM_EVENT_ACTIVATED) == std::vector<Report>{{3, ITEM_EVENT_ACTIVATED, 1}});
}

TEST_CASE("a third option with a status tag leaves two rows and can make the selector show a status")
{
    MakeItemScene();
    auto* selector = MakeOptionItem<COptionSelector>({u"Off", u"On", u"[:S,05,R,000]Fault!"}, 1);
    // The S tag switches the selector itself to a status display: it shows the tag's text in the
    // tag's colour, and the button and border go away. The selected index 1, On, is not shown.
    CHECK(selector->IsStatusMode());
    CHECK(selector->GetText() == u"Fault");
    CHECK(selector->LabelWidget()->GetForegroundColor() == 0xFFFF0037);
    CHECK_FALSE(selector->GetButton()->GetWidget()->GetVisible());
    CHECK_FALSE(selector->GetWidget()->GetBorder());
    COptionList* list = selector->GetList();
    // The tagged third entry is not offered as a choice.
    CHECK(list->GetOptionCount() == 2);

    // The N tag is recognised as well, but leaves the selector in its normal look, showing the
    // selected option.
    auto* normal = MakeOptionItem<COptionSelector>({u"Off", u"On", u"[:N,05,R,000]Fault!"}, 1);
    CHECK_FALSE(normal->IsStatusMode());
    CHECK(normal->GetText() == u"On");
    CHECK(normal->GetButton()->GetWidget()->GetVisible());
}

TEST_CASE("colour tags colour an option row and the selector's text")
{
    MakeItemScene();
    auto* selector = MakeOptionItem<COptionSelector>({u"[:C,02,FFFF0000,FF000080]Hi there", u"Plain"}, 0);
    CHECK(selector->GetText() == u"Hi");
    CHECK(selector->LabelWidget()->GetForegroundColor() == 0xFFFF0000);
    COptionRow* row = selector->GetList()->RowAt(0);
    CHECK(row->GetText() == u"Hi");
    // The tag sets the row's colour for the normal state; the length 02 cut the text to Hi in the
    // row and the selector alike.
    CHECK(row->textColours[VisualState::Normal] == 0xFFFF0000);
    CHECK(selector->GetList()->RowAt(1)->GetText() == u"Plain");
}

TEST_CASE("an empty option empties the selector's label instead of leaving the last choice on show")
{
    MakeItemScene();
    auto* selector = MakeOptionItem<COptionSelector>({u"Plain", u""}, 0);
    // Reads the string held by the label itself through the owner of its widget. GetText could
    // already be right while the label still showed the previous choice.
    const auto shown = [&] { return ViewOf(static_cast<CTextLabel*>(selector->LabelWidget()->GetOwner())->text); };
    CHECK(shown() == u"Plain");
    selector->SetValue(PoolValue(uint16_t{1}), 2);
    CHECK(selector->GetText().empty());
    CHECK(shown().empty());
}

TEST_CASE("a shorter option array removes the surplus rows and lowers the indexes")
{
    MakeItemScene();
    auto* list = MakeOptionItem<COptionList>({u"A", u"B", u"C", u"D", u"E"}, 4, 200);
    CHECK(list->GetFocusedIndex() == 4);
    // Two options replace five, so index 4 no longer exists; both the focused and the selected
    // index drop to the last one left, 1.
    list->SetLayoutData(MakeOptions({u"X", u"Y"}));
    size_t rows = 0;
    // Counts the child widgets themselves, so rows that were merely hidden would be found here.
    for (CWidget* child = list->GetRowsWidget()->GetFirstChild(); child; child = child->GetNextSibling())
        ++rows;
    CHECK(rows == 2);
    CHECK(list->GetFocusedIndex() == 1);
    CHECK(list->GetSelectedIndex() == 1);
    CHECK(list->RowAt(0)->GetText() == u"X");

    // With no options there is no row to move to, yet the keys still count as used, and no report
    // with an invalid index may go out.
    list->SetLayoutData(MakeOptions({}));
    CHECK(list->OnKeyAction(CONTROL_ACTION::Up));
    CHECK(list->OnKeyAction(CONTROL_ACTION::Increase));
    CHECK(Reports.empty());
}

TEST_CASE("a stand-alone list stays usable after + and -, and a modal dialog's list ends the loop")
{
    MakeItemScene();
    auto* list = MakeOptionItem<COptionList>({u"A", u"B", u"C"}, 0, 200);
    CApplication::GetInstance()->SetFocus(list->GetWidget());
    // From index 0 the - wraps to the last option, 2.
    Key(u'-');
    CHECK(ReportsOf(ITEM_EVENT_ACTIVATED).back().value == 2);
    // Only a selector disables its list on closing; disabling this one would leave it dead to
    // further keys.
    CHECK(list->GetWidget()->GetEnabled());
    Key(SCAN_ESC);
    CHECK(ReportsOf(ITEM_EVENT_DISMISSED).size() == 1);

    // With a modal dialog active, Enter hands the choice over in PopupListChosen and
    // PopupListChoice and sends no report. The one ITEM_EVENT_ACTIVATED counted below is still
    // that of the - key.
    ModalDialogActive = 1;
    Key(u'\r');
    CHECK(PopupListChosen == 1);
    CHECK(PopupListChoice == 2);
    CHECK(ReportsOf(ITEM_EVENT_ACTIVATED).size() == 1);
}

TEST_CASE("a selector deleted by the callback of its choice leaves nothing behind")
{
    MakeItemScene();
    auto* selector = MakeOptionItem<COptionSelector>({u"One", u"Two"}, 0);
    CApplication::GetInstance()->SetFocus(selector->GetWidget());
    Key(u'\r');
    // Taken beforehand, because the callback needs the widget while the selector is being removed.
    CWidget* frame = selector->GetWidget();
    // Runs while the selector is still handling Enter, so after reporting the selector may no
    // longer touch its own members.
    OnReport = [&](const Report&) { PageLayer()->RemoveChild(frame); };
    Key(SCAN_DOWN);
    Key(u'\r');
    // The callback refers to the local frame and must not outlive it.
    OnReport = nullptr;
    CHECK(PageLayer()->GetFirstChild() == nullptr);
    // Although the selector is gone halfway through its choice, the flag that opening the list had
    // cleared must be set again.
    CHECK(TransitionIdle == 1);
}

TEST_CASE("a list deleted by the callback of its dismissal or of a + step leaves nothing behind")
{
    MakeItemScene();
    // Escape is a scan code and + a character, but the loop holds both as uint16_t. The char16_t
    // cast below makes Key see a character again.
    for (const uint16_t key : {uint16_t{SCAN_ESC}, uint16_t{u'+'}}) {
        auto* list = MakeOptionItem<COptionList>({u"A", u"B", u"C"}, 1, 120);
        CApplication::GetInstance()->SetFocus(list->GetWidget());
        CWidget* frame = list->GetWidget();
        OnReport = [&](const Report&) {
            if (frame->GetParent())
                PageLayer()->RemoveChild(frame);
        };
        if (key == SCAN_ESC)
            Key(key);
        else
            Key(char16_t(key));
        OnReport = nullptr;
        // Two more rounds run without the list, so work still pending for it would come to light
        // here.
        RunRounds(2);
        CHECK(PageLayer()->GetFirstChild() == nullptr);
    }
}

TEST_CASE("page keys move a long list's focus by what it shows, Home and End to its ends")
{
    MakeItemScene();
    auto* list = MakeOptionItem<COptionList>(
        {u"1", u"2", u"3", u"4", u"5", u"6", u"7", u"8", u"9", u"10", u"11", u"12", u"13", u"14", u"15"}, 0, 120);
    CApplication::GetInstance()->SetFocus(list->GetWidget());
    Key(SCAN_PAGE_DOWN);
    RunFor(150);
    const uint16_t paged = list->GetFocusedIndex();
    // How many rows a page covers depends on the row height, so the test asks only that the focus
    // moved and stayed within the 15 options.
    CHECK(paged > 0);
    CHECK(paged < 15);
    Key(SCAN_END);
    RunFor(150);
    CHECK(list->GetFocusedIndex() == 14);
    const CWidget* last = list->RowAt(14)->LabelWidget();
    // The focus index alone would not show that the list scrolled. The bottom of the last label
    // must also lie within the visible content area.
    CHECK(last->GetScreenY() + last->GetHeight() <= list->GetContent()->GetScreenY() + list->GetContent()->GetHeight());
    Key(SCAN_PAGE_UP);
    RunFor(150);
    CHECK(list->GetFocusedIndex() < 14);
    Key(SCAN_HOME);
    RunFor(150);
    CHECK(list->GetFocusedIndex() == 0);
    // The same at the other end: the top of the first label must not be above the content area.
    CHECK(list->RowAt(0)->LabelWidget()->GetScreenY() >= list->GetContent()->GetScreenY());
}

TEST_CASE("the focused row of an open list carries a bar at its left, which goes with the focus")
{
    MakeItemScene();
    auto* selector = MakeOptionItem<COptionSelector>({u"One", u"Two", u"Three"}, 0);
    CApplication::GetInstance()->SetFocus(selector->GetWidget());
    Key(u'\r');
    REQUIRE(selector->IsListOpen());
    Key(SCAN_DOWN);
    // The check reads pixels, so time has to pass for the new state to be drawn.
    RunFor(300);
    COptionList* list = selector->GetList();
    // Samples the screen one pixel in from the row's left edge, halfway down, where the bar is
    // expected.
    const auto leftEdge = [&](size_t index) {
        const CWidget* row = list->RowAt(index)->GetWidget();
        return sim::Screen().At(size_t(row->GetScreenX() + 1), size_t(row->GetScreenY() + row->GetHeight() / 2));
    };
    CHECK(leftEdge(1) == Theme::Accent);
    CHECK(leftEdge(0) != Theme::Accent);
    CHECK(leftEdge(2) != Theme::Accent);
    // Up again: the bar goes with the focus.
    Key(SCAN_UP);
    RunFor(300);
    CHECK(leftEdge(0) == Theme::Accent);
    CHECK(leftEdge(1) != Theme::Accent);
}
