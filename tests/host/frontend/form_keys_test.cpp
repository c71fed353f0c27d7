// Keys and clicks on the advanced mode's form pages: the focus walks the rows, a changed one-of stays where it was,
// the Exit page's actions show and take clicks, and switches show their value.
#include "board/drivers/pointer_service.h"
#include "engine/boot/boot_options.h"
#include "engine/post/post_state.h"
#include "engine/setup_data.h"
#include "engine/variables/variable_cache.h"
#include "frontend/control_binding.h"
#include "frontend/dialogs/dialog_host.h"
#include "frontend/dialogs/message_box.h"
#include "frontend/graphical_setup.h"
#include "frontend/page_display.h"
#include "frontend/page_tree.h"
#include "frontend/pages/advanced_frame.h"
#include "frontend/widget_events.h"
#include "generated/string_ids.h"
#include "tests/firmware/display.h"
#include "tests/firmware/hardware.h"
#include "tests/firmware/images.h"
#include "tests/firmware/keyboard.h"
#include "tests/firmware/machine.h"
#include "tests/firmware/nvram.h"
#include "tests/firmware/processor.h"
#include "tests/host/support/load_options.h"
#include "tests/host/support/pictures.h"
#include "tests/host/support/setup_session.h"
#include "tests/host/support/test.h"
#include "toolkit/focus_manager.h"
#include "toolkit/widgets/setup_item_widget.h"
#include "toolkit/widgets/static_text.h"
#include "toolkit/widgets/theme.h"

#include <algorithm>
#include <string>
#include <vector>

using namespace fixture;

namespace {

// Keys and clicks within a page, where nothing slides in.
constexpr uint32_t RowKeyMs = 300;

// The tab of the form, its page settled.
void OpenTab(EFI_FORM_ID form)
{
    EnterSetup();
    SelectTab(form);
    sim::RunFor(RowKeyMs);
}

// Together with the name "Setup" this GUID picks out the variable that CachedSetupByte reads.
constexpr EFI_GUID SetupGuid = "EC87D643-EBA4-4BB5-A1E5-3F3E36B20DA9"_guid;

// The special record that stands for the Exit page's rows, the last one with its GUID.
SPECIAL_CONTROL_RECORD* ExitItemsRecord()
{
    constexpr EFI_GUID ExitItems = "06589EA0-ECF8-4440-A223-3462E03AE99C"_guid;
    SPECIAL_CONTROL_RECORD* special = nullptr;
    // The loop runs to the end instead of stopping at a match, so a later record replaces an
    // earlier one. With no match the result stays null, which is why callers check it before
    // writing to it.
    for (SPECIAL_CONTROL_RECORD* record : SetupData.specialControls)
        special = record->guid == ExitItems ? record : special;
    return special;
}

std::u16string TextOf(PAGE_NODE* node)
{
    // The namespace has to be spelled out: inside this anonymous namespace the plain name finds
    // the function being defined here, which takes a node and not an item.
    return fixture::TextOf(node->item);
}

// A row's prompt: the first of its children with a text, since a link's row begins with its arrow.
std::u16string PromptOf(PAGE_NODE* group)
{
    // Only direct children are looked at. A row without any text gives an empty string, which
    // matches none of the prompts the tests ask for.
    for (PAGE_NODE* child = group->child; child; child = child->next) {
        if (std::u16string text = TextOf(child); !text.empty())
            return text;
    }
    return u"";
}

// Depth-first search in tree order: a node is tested before its children, and its children before
// its next sibling. The siblings after the starting node are searched too, so passing the first
// node of a list covers the whole list. A null start gives null.
template <typename Match>
PAGE_NODE* FindNode(PAGE_NODE* node, const Match& match)
{
    for (; node; node = node->next) {
        if (match(node))
            return node;
        if (PAGE_NODE* found = FindNode(node->child, match))
            return found;
    }
    return nullptr;
}

// The widget pointer is tested before it is used, since a node may have none. A panel without
// children is left out because it has no prompt to read.
bool IsShownGroup(const PAGE_NODE* node)
{
    return node->widgetType == WidgetNavigationPanel && node->widget && node->widget->GetWidget()->GetVisible() &&
           node->child;
}

// The prompt of the row that holds the focus.
std::u16string FocusedPrompt()
{
    // The focus manager knows widgets and not page nodes, so the focused widget is traced back to
    // its node by comparing pointers. The node counts only when its parent is a navigation panel,
    // because the prompt is read from that parent's children.
    const CWidget* focused = CSetupItemWidget::FocusManager()->FocusedWidget();
    PAGE_NODE* node = FindNode(CurrentPageRoot, [focused](const PAGE_NODE* n) {
        return n->widget && n->widget->GetWidget() == focused && n->parent &&
               n->parent->widgetType == WidgetNavigationPanel;
    });
    return node ? PromptOf(node->parent) : u"(none)";
}

// The shown row with this prompt.
CWidget* Row(const std::u16string& prompt)
{
    // The prompt must match in full, so "CPU Ratio" does not find the row "CPU Ratio Mode". Hidden
    // rows are passed over, and a missing row ends the test here, so callers can use the result
    // without a null check.
    PAGE_NODE* group =
        FindNode(CurrentPageRoot, [&](PAGE_NODE* n) { return IsShownGroup(n) && PromptOf(n) == prompt; });
    REQUIRE(group);
    return group->widget->GetWidget();
}

// The shown rows of the page's list, as the page tree holds them, stand one under another.
void CheckRowsInOrder()
{
    // The visible parent matters as well: a group can be visible itself while the list that holds
    // it is hidden. From this first row on, only its siblings are walked.
    PAGE_NODE* first = FindNode(CurrentPageRoot, [](const PAGE_NODE* n) {
        return IsShownGroup(n) && n->parent && n->parent->widget && n->parent->widget->GetWidget()->GetVisible();
    });
    REQUIRE(first);
    // Starting at -1 lets a first row at y = 0 pass. The comparison is strict, so two rows drawn
    // at the same height fail the check.
    int32_t last = -1;
    for (PAGE_NODE* group = first; group; group = group->next) {
        if (!IsShownGroup(group))
            continue;
        const int32_t y = group->widget->GetWidget()->GetScreenY();
        CHECK(y > last);
        last = y;
    }
}

// Returns the string's id and not its text, so the comparison does not depend on the wording or
// language. The message box has to be built already.
EFI_STRING_ID BoxText()
{
    PAGE_NODE* node = FindNodeByOwnId(MessageBoxPage, MessageBoxTextId);
    REQUIRE(node);
    return node->item->Layout()->stringId;
}

// Reads the variable's cached copy, so a change made on a form is seen here without a save. The
// size check keeps the offset inside the buffer.
uint8_t CachedSetupByte(size_t offset)
{
    void* buffer = nullptr;
    size_t size = 0;
    REQUIRE(FindCachedVariable(u"Setup", SetupGuid, &buffer, &size) == EFI_SUCCESS);
    REQUIRE(size > offset);
    return static_cast<uint8_t*>(buffer)[offset];
}

} // namespace

TEST_CASE("Up and Down step from row to row of a form page, past headings and greyed rows, and a prompt's click "
          "hands the focus to its row")
{
    OpenTab(10009);
    CHECK(FocusedPrompt() == u"Tuning Mode");
    // Going down, up and down again over the same pair shows that both directions skip the same
    // rows between them.
    const struct {
        uint16_t key;
        const char16_t* prompt;
    } steps[] = {
        {SCAN_DOWN, u"CPU Ratio Mode"},
        {SCAN_DOWN, u"Reference Clock (x0.1 MHz)"},
        {SCAN_UP, u"CPU Ratio Mode"},
        {SCAN_DOWN, u"Reference Clock (x0.1 MHz)"},
    };
    for (const auto& step : steps) {
        Press(step.key, RowKeyMs);
        CHECK(FocusedPrompt() == step.prompt);
    }
    CHECK(MatchesReference("frontend/tuning_focus_moved"));

    const CWidget* prompt = Row(u"Tuning Mode");
    // The position is taken from the row as it stands now: a row whose top is at y = 200 is
    // clicked at y = 210, and x = 80 falls on its prompt.
    Click(80, uint32_t(prompt->GetScreenY() + 10), RowKeyMs);
    CHECK(FocusedPrompt() == u"Tuning Mode");
}

TEST_CASE("a one-of changed by keys keeps its row in place, and the focus goes on from it")
{
    OpenTab(10009);
    Press(SCAN_DOWN, RowKeyMs);
    REQUIRE(FocusedPrompt() == u"CPU Ratio Mode");
    // Taken before the change, so that the later comparison shows whether the row has moved.
    const int32_t y = Row(u"CPU Ratio Mode")->GetScreenY();
    // Auto becomes Manual, which shows the ratio's own row beneath.
    sim::Tap(u'\r');
    // The list of choices needs this time to open; the Down after it is meant for the list and not
    // for the page.
    sim::RunFor(300);
    sim::Tap(SCAN_DOWN);
    sim::Tap(u'\r');
    sim::RunFor(300);
    CHECK(Row(u"CPU Ratio Mode")->GetScreenY() == y);
    CHECK(Row(u"CPU Ratio")->GetScreenY() > y);
    CheckRowsInOrder();
    CHECK(FocusedPrompt() == u"CPU Ratio Mode");
    CHECK(MatchesReference("frontend/one_of_changed_in_place"));
    Press(SCAN_DOWN, RowKeyMs);
    CHECK(FocusedPrompt() == u"CPU Ratio");
    // The first Up leads from the new row back to CPU Ratio Mode and the second to Tuning Mode, so
    // the added row counts as one step in the focus order.
    Press(SCAN_UP, RowKeyMs);
    Press(SCAN_UP, RowKeyMs);
    CHECK(FocusedPrompt() == u"Tuning Mode");
}

TEST_CASE("the Exit page's actions show their names, and Enter or a click runs one")
{
    OpenTab(10018);
    CHECK(FocusedPrompt() == u"Save Changes and Reset");
    Press(SCAN_DOWN, RowKeyMs);
    CHECK(FocusedPrompt() == u"Discard Changes and Exit");
    CHECK(MatchesReference("frontend/exit_page"));
    sim::Tap(u'\r');
    REQUIRE(sim::RunUntil([] { return ShownPage == MessageBoxPage; }, 1'000));
    CHECK(BoxText() == Str::ExitWithoutSavingQuestion);
    sim::RunFor(100);
    // Right moves off the button that has the focus at first, so Enter declines the question and
    // the frame comes back instead of setup ending.
    sim::Tap(SCAN_RIGHT);
    sim::Tap(u'\r');
    REQUIRE(sim::RunUntil([] { return ShownPage == AdvancedFrameRoot; }, 1'000));
    sim::RunFor(300);

    const CWidget* row = Row(u"Save Changes");
    Click(100, uint32_t(row->GetScreenY() + 10), RowKeyMs);
    REQUIRE(sim::RunUntil([] { return ShownPage == MessageBoxPage; }, 1'000));
    CHECK(BoxText() == Str::SaveConfigurationQuestion);
}

TEST_CASE("a row whose list stands for programs starts the first of them that boots, and says so when none does")
{
    const std::vector<uint8_t> volume = sim::MakePath({std::vector<uint8_t>{1, 1, 6, 0, 0, 3}});
    sim::AddDisk(volume, true, true);
    // Only the second path of the list below exists on the volume. The reference stays in use to
    // count how often that program is started.
    sim::BootTarget& second = sim::AddBootTarget(sim::JoinFile(volume, u"\\tools\\b.efi"));
    OpenTab(10018);
    REQUIRE(FocusedPrompt() == u"Save Changes and Reset");
    // The Exit page's rows become entries that boot file paths in place of their exit actions.
    SPECIAL_CONTROL_RECORD* special = ExitItemsRecord();
    REQUIRE(special);
    special->kind = SpecialKind::None;
    special->flags = SpecialBootsFilePaths;
    const auto setPaths = [&](std::u16string_view paths) {
        // Clearing first removes what a longer list left behind. After the 19 characters of the
        // first list, writing the 6 of "\a.efi" alone would leave "|\tools\b.efi" standing, and
        // the program would still be found.
        std::fill(std::begin(special->filePaths), std::end(special->filePaths), u'\0');
        std::copy(paths.begin(), paths.end(), special->filePaths);
    };

    setPaths(u"\\a.efi|\\tools\\b.efi");
    Press(u'\r', RowKeyMs);
    CHECK(second.starts == 1);
    CHECK(ShownPage == AdvancedFrameRoot);
    CHECK(FocusedPrompt() == u"Save Changes and Reset");

    setPaths(u"\\a.efi");
    Press(u'\r', RowKeyMs);
    CHECK(second.starts == 1);
    REQUIRE(ShownPage == MessageBoxPage);
    CHECK(BoxText() == Str::SecureBootShellNotice);
    Press(u'\r', RowKeyMs);
    CHECK(ShownPage == AdvancedFrameRoot);

    // While the POST flow keeps setup from booting, nothing is tried and nothing is said.
    StayInSetup = 1;
    // This path has booted above, so an unchanged count can only come from the flag.
    setPaths(u"\\tools\\b.efi");
    Press(u'\r', RowKeyMs);
    CHECK(second.starts == 1);
    CHECK(ShownPage == AdvancedFrameRoot);
    // Cleared before the next case, so that the pending reset is the only thing left to hold the
    // boot back.
    StayInSetup = 0;

    // With a change that asks for a reset, nothing boots before the question to save.
    ResetRequired = true;
    setPaths(u"\\tools\\b.efi");
    Press(u'\r', RowKeyMs);
    CHECK(second.starts == 1);
    REQUIRE(ShownPage == MessageBoxPage);
    CHECK(BoxText() == Str::SaveAndResetQuestion);
}

TEST_CASE("a row whose list stands for legacy groups makes its group the current one before its page opens")
{
    // Two options stand for groups of legacy disks; the first Exit row stands for entry 1, the second of them.
    for (const char16_t* name : {u"Boot0002", u"Boot0003"})
        SeedVariable(name, EFI_GLOBAL_VARIABLE,
                     LoadOption(1, u"Disks", sim::MakePath({std::vector<uint8_t>{5, 1, 8, 0, 2, 0, 0, 0}})));
    // Option 1 is first in the order but is not one of the groups seeded here. Counted among the
    // groups alone, entry 0 is option 2 and entry 1 is option 3, the number expected at the end.
    SeedOrder(u"BootOrder", {1, 2, 3});
    OpenTab(10018);
    REQUIRE(FocusedPrompt() == u"Save Changes and Reset");
    SPECIAL_CONTROL_RECORD* special = ExitItemsRecord();
    REQUIRE(special);
    special->kind = SpecialKind::LegacyGroup;
    // Null beforehand, so a group found after Enter was set by that key press.
    REQUIRE(CurrentLegacyGroup == nullptr);
    Press(u'\r', RowKeyMs);
    REQUIRE(CurrentLegacyGroup);
    CHECK(CurrentLegacyGroup->number == 3);
}

TEST_CASE("a check box's switch shows its value, and Enter turns it")
{
    constexpr size_t VirtualisationByte = 22;
    OpenTab(10010);
    sim::Tap(u'\r'); // CPU Configuration
    REQUIRE(sim::RunUntil([] { return ShownFormId == 10020; }, 2'000));
    sim::RunFor(300);
    CHECK(MatchesReference("frontend/cpu_switches"));
    // The parent link holds the first focus of a sub-form.
    Press(SCAN_DOWN, RowKeyMs);
    Press(SCAN_DOWN, RowKeyMs);
    Press(SCAN_DOWN, RowKeyMs);
    REQUIRE(FocusedPrompt() == u"Virtualisation");
    // The switch must start on, because Enter turns it over and the test expects 0 afterwards.
    REQUIRE(CachedSetupByte(VirtualisationByte) == 1);
    // The focused row is marked at its left edge in the accent colour, the row left behind no longer.
    sim::RunFor(100);
    // Samples one pixel inside the left edge at half height: a row at (40, 100) that is 40 high is
    // read at (41, 120).
    const auto edge = [](const CWidget* row) {
        return sim::Screen().At(size_t(row->GetScreenX() + 1), size_t(row->GetScreenY() + row->GetHeight() / 2));
    };
    CHECK(edge(Row(u"Virtualisation")) == Theme::Accent);
    CHECK(edge(Row(u"Active Cores")) == Theme::Background);
    // This is the switch itself and not its row, so the offsets below count from the switch's own
    // left edge.
    const CWidget* toggle = CSetupItemWidget::FocusManager()->FocusedWidget();
    const auto at = [toggle](int32_t x) {
        return sim::Screen().At(size_t(toggle->GetScreenX() + x),
                                size_t(toggle->GetScreenY() + toggle->GetHeight() / 2));
    };
    CHECK(at(6) == Theme::Accent);
    sim::Tap(u'\r');
    sim::RunFor(300);
    CHECK(CachedSetupByte(VirtualisationByte) == 0);
    CHECK(at(6) == Theme::Background);
    // When off, the raised colour shows just right of the middle: a switch 60 wide is sampled at x
    // = 34.
    CHECK(at(toggle->GetWidth() / 2 + 4) == Theme::Raised);
}

TEST_CASE("a boot entry of the Boot page boots it and comes back, and asks first when a change needs a reset")
{
    OpenTab(10015);
    // The focus is tested before each press, so no key is sent if the entry already has it. The
    // limit of 30 turns a missing entry into a failed check below instead of an endless loop.
    for (int i = 0; i < 30 && FocusedPrompt() != u"Option 0001"; ++i)
        Press(SCAN_DOWN, RowKeyMs);
    REQUIRE(FocusedPrompt() == u"Option 0001");
    Press(u'\r', RowKeyMs);
    CHECK(StartedOptions() == std::vector<uint16_t>{1});
    CHECK(ShownPage == AdvancedFrameRoot);
    CHECK(ShownFormId == 10015);

    ResetRequired = true;
    // The entry is looked for again, since the focus need not be on it after the return from the
    // boot.
    for (int i = 0; i < 30 && FocusedPrompt() != u"Option 0001"; ++i)
        Press(SCAN_DOWN, RowKeyMs);
    REQUIRE(FocusedPrompt() == u"Option 0001");
    Press(u'\r', RowKeyMs);
    // Still a single start: the second Enter led to the question and not to another boot.
    CHECK(StartedOptions() == std::vector<uint16_t>{1});
    REQUIRE(ShownPage == MessageBoxPage);
    CHECK(BoxText() == Str::SaveAndResetQuestion);
}

TEST_CASE("a text with no second text runs across the value's place on one line, where it would wrap out of its row")
{
    OpenTab(10015);
    for (int i = 0; i < 30 && FocusedPrompt() != u"Security"; ++i)
        Press(SCAN_DOWN, RowKeyMs);
    REQUIRE(FocusedPrompt() == u"Security");
    Press(u'\r', RowKeyMs);
    REQUIRE(sim::RunUntil([] { return ShownFormId == 10032; }, 2'000));
    sim::RunFor(300);
    // Nodes without a widget are skipped, because the label and the height are read from the
    // widget found here.
    PAGE_NODE* text = FindNode(CurrentPageRoot, [](PAGE_NODE* n) {
        return n->widget && TextOf(n) == u"Passwords of up to 20 characters. An empty password removes it.";
    });
    REQUIRE(text);
    const CTextLabel* label = static_cast<CStaticText*>(text->widget)->GetLabel();
    REQUIRE(label);
    // Lines are counted from zero, so a last line of 0 means the whole text fits on one.
    CHECK(label->layout.lastLine == 0);
    // The limit is scaled like the layout, so it holds at other screen sizes too.
    CHECK(text->widget->GetWidget()->GetHeight() <= ScaleY(40));
}
