// The graphical setup on the simulated board: Delete at POST opens the advanced mode over the engine's model.
#include "board/drivers/image_resources.h"
#include "common/services.h"
#include "engine/forms/setup_model.h"
#include "engine/post/post_state.h"
#include "engine/variables/variable_cache.h"
#include "frontend/backdrop_page.h"
#include "frontend/boot_pages.h"
#include "frontend/confirm_actions.h"
#include "frontend/dialogs/change_log.h"
#include "frontend/dialogs/dialog_host.h"
#include "frontend/dialogs/message_box.h"
#include "frontend/favorites/favorites_page.h"
#include "frontend/graphical_setup.h"
#include "frontend/page_display.h"
#include "frontend/pages/advanced_frame.h"
#include "frontend/simple_mode/simple_mode_page.h"
#include "frontend/widget_events.h"
#include "generated/string_ids.h"
#include "protocols/pointer_service.h"
#include "tests/firmware/display.h"
#include "tests/firmware/hardware.h"
#include "tests/firmware/keyboard.h"
#include "tests/firmware/machine.h"
#include "tests/firmware/nvram.h"
#include "tests/firmware/processor.h"
#include "tests/firmware/text_console.h"
#include "tests/host/support/load_options.h"
#include "tests/host/support/pictures.h"
#include "tests/host/support/setup_session.h"
#include "tests/host/support/test.h"
#include "toolkit/desktop.h"
#include "toolkit/display_scale.h"
#include "toolkit/widget.h"
#include "toolkit/widgets/setup_item_widget.h"
#include "uefi/hii_config_access.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

using namespace fixture;

namespace {

constexpr EFI_GUID SetupGuid = "EC87D643-EBA4-4BB5-A1E5-3F3E36B20DA9"_guid;
constexpr EFI_GUID EngineGuid = "C811FA38-42C8-4579-A9BB-60E94EDDFB34"_guid;
// Offsets into the data of the Setup variable; the same offsets hold in the store and in the
// cached copy.
constexpr size_t SimpleModeFirstByte = 451;
constexpr size_t TuningModeByte = 452;

// Gives the question as a string id, so the checks do not depend on the language shown. The box
// must exist already, which is why callers first wait until it is the shown page.
EFI_STRING_ID BoxText()
{
    PAGE_NODE* node = FindNodeByOwnId(MessageBoxPage, MessageBoxTextId);
    REQUIRE(node);
    return node->item->Layout()->stringId;
}

// Takes the direct children of the desktop's widget and not what lies below them. The list is a
// snapshot of pointers, so it is taken again after pages were built or freed.
std::vector<CWidget*> PageLayerChildren()
{
    std::vector<CWidget*> children;
    for (CWidget* child = CDesktop::GetInstance()->GetWidget()->GetFirstChild(); child; child = child->GetNextSibling())
        children.push_back(child);
    return children;
}

} // namespace

namespace {

// The counters stand outside the test because the functions put into the protocol below are
// lambdas without captures and can reach no local variable.
int PackageOpens = 0;
int PackageCloses = 0;

} // namespace

TEST_CASE("Delete at POST opens the advanced mode on the start tab, and Esc asks before it leaves without a reset")
{
    // The image package is open while the graphical setup runs.
    IMAGE_RESOURCE_PROTOCOL& pictures = board::ImageResources();
    // The copy keeps the board's own functions. It has to be made before the entries are replaced,
    // or each replacement would call itself without end; being static, it can be used in the
    // lambdas without a capture.
    static IMAGE_RESOURCE_PROTOCOL board = pictures;
    pictures.OpenPackage = [](IMAGE_RESOURCE_PROTOCOL* self, const EFI_GUID* package) {
        ++PackageOpens;
        return board.OpenPackage(self, package);
    };
    pictures.ClosePackage = [](IMAGE_RESOURCE_PROTOCOL* self, const EFI_GUID* package) {
        ++PackageCloses;
        return board.ClosePackage(self, package);
    };
    // Setup starts after both entries are replaced, so the opening of the package is counted as
    // well.
    EnterSetup();
    CHECK(PackageOpens == 1);
    CHECK(PackageCloses == 0);
    CHECK(POST_STATUS == PostPhase::GraphicalSetup);
    CHECK(ScreenWidth == 1024);
    CHECK(DisplayScaleX == 1.0f);
    REQUIRE(AdvancedFrameRoot);
    CHECK(ShownPage == AdvancedFrameRoot);
    CHECK(ShownFormId == 10004);
    CHECK(MatchesReference("frontend/advanced_start"));

    sim::Tap(SCAN_ESC);
    REQUIRE(sim::RunUntil([] { return ShownPage == MessageBoxPage; }, 1'000));
    sim::RunFor(200);
    CHECK(MatchesReference("frontend/exit_without_saving"));
    CHECK(BoxText() == Str::ExitWithoutSavingQuestion);
    // Cancel goes back to the page; OK leaves, and nothing was changed, so the flow goes on to boot.
    sim::Tap(SCAN_RIGHT);
    sim::Tap(u'\r');
    REQUIRE(sim::RunUntil([] { return ShownPage == AdvancedFrameRoot; }, 1'000));
    // The box opens with the focus on OK again, although Cancel was chosen the last time, so Enter
    // alone leaves.
    sim::Tap(SCAN_ESC);
    REQUIRE(sim::RunUntil([] { return ShownPage == MessageBoxPage; }, 1'000));
    sim::Tap(u'\r');
    REQUIRE(sim::RunUntil([] { return !StartedOptions().empty(); }));
    CHECK(!sim::RequestedReset());
    // The one open is matched by one close by the time the boot option has started.
    CHECK(PackageCloses == 1);
}

TEST_CASE("setup opens in the simple mode when the stored Setup asks for it, and F7 shows the advanced frame")
{
    // In UEFI a Timeout of 0xFFFF means that there is no countdown, so the option does not start
    // while the test waits to press Delete.
    SeedVariable(u"Timeout", EFI_GLOBAL_VARIABLE, {0xFF, 0xFF});
    AddBootOption(1);
    sim::PowerOn();
    sim::RunFor(500);
    sim::Variable* setup = sim::FindVariable(u"Setup", SetupGuid);
    REQUIRE(setup);
    REQUIRE(setup->data.size() > SimpleModeFirstByte);
    CHECK(setup->data[SimpleModeFirstByte] == 0);
    // The byte is changed in the store itself, after the boot has created the variable and before
    // Delete starts setup, so setup finds it as a stored choice.
    setup->data[SimpleModeFirstByte] = 1;
    sim::Tap(SCAN_DELETE);
    REQUIRE(sim::RunUntil([] { return SimpleModeRoot && ShownPage == SimpleModeRoot; }));
    // The advanced frame is built although the simple mode is shown, so F7 has a page to go to.
    CHECK(AdvancedFrameRoot);
    sim::RunFor(300);
    sim::Tap(SCAN_F7);
    CHECK(sim::RunUntil([] { return ShownPage == AdvancedFrameRoot; }, 2'000));
}

TEST_CASE("a tab opens its page by key, and a changed one-of is saved by F10 before the reset")
{
    EnterSetup();
    // Tuning is the tab after the start tab; the arrow selects it and its page slides in.
    sim::Tap(SCAN_RIGHT);
    REQUIRE(sim::RunUntil([] { return ShownFormId == 10009; }, 2'000));
    sim::RunFor(600);
    CHECK(MatchesReference("frontend/advanced_tuning"));

    // Tuning Mode has the focus: Normal becomes Performance, and F10 saves it.
    sim::Tap(u'\r');
    sim::RunFor(300);
    sim::Tap(SCAN_DOWN);
    sim::Tap(u'\r');
    sim::RunFor(300);
    // The choice is so far only in the cache. The store still holds 1 for Normal, and the 2 for
    // Performance arrives with the save at the end of the test.
    CHECK(sim::FindVariable(u"Setup", SetupGuid)->data[TuningModeByte] == 1);

    // F10 lists the change; a store that refuses the write keeps setup open with the change, and says so.
    const sim::Picture before = sim::Screen();
    sim::FindVariable(u"Setup", SetupGuid)->locked = true;
    sim::Tap(SCAN_F10);
    // The popup's root is tested as well as compared, because two null pointers would also be
    // equal.
    REQUIRE(sim::RunUntil([] { return ShownPage == ChangeLogPopupRoot && ChangeLogPopupRoot; }, 1'000));
    sim::RunFor(200);
    CHECK(MatchesReference("frontend/change_log_popup"));
    sim::Tap(u'\r');
    REQUIRE(sim::RunUntil([] { return ShownPage == MessageBoxPage; }, 1'000));
    CHECK(BoxText() == Str::SaveFailed);
    sim::RunFor(200);
    CHECK(!sim::RequestedReset());
    // The event log belongs to a save that succeeded, so a refused write must leave none behind.
    CHECK(sim::FindVariable(u"BiosEventLog", BiosEventLogGuid) == nullptr);
    sim::Tap(u'\r');
    REQUIRE(sim::RunUntil([] { return ShownPage == AdvancedFrameRoot; }, 1'000));
    // Both dialogs are gone from the whole screen, not only from the parts that redraw by themselves: the header
    // and the gap beside the monitor, where the log's dimming and its Cancel button were.
    sim::RunFor(300);
    const sim::Picture after = sim::Screen();
    for (const auto& [x, y] : {std::pair{600, 40}, std::pair{790, 565}})
        CHECK(after.At(x, y) == before.At(x, y));

    // The change is still pending after the failed save. With the lock gone, F10 lists it again
    // without any new edit.
    sim::FindVariable(u"Setup", SetupGuid)->locked = false;
    sim::Tap(SCAN_F10);
    REQUIRE(sim::RunUntil([] { return ShownPage == ChangeLogPopupRoot; }, 1'000));
    sim::RunFor(200);
    sim::Tap(u'\r');
    REQUIRE(sim::RunUntil([] { return sim::RequestedReset().has_value(); }));
    CHECK(sim::FindVariable(u"Setup", SetupGuid)->data[TuningModeByte] == 2);
    // The log holds the time line and the one change.
    const sim::Variable* log = sim::FindVariable(u"BiosEventLog", BiosEventLogGuid);
    REQUIRE(log);
    // The variable holds bytes and a UTF-16 unit takes two of them, so the length is halved.
    const std::u16string text(reinterpret_cast<const char16_t*>(log->data.data()), log->data.size() / 2);
    CHECK(text.find(u"Tuning Mode [Normal]->[Performance]") != std::u16string::npos);
    CHECK(text.front() == u'[');
}

namespace {

// Reads what the store holds, which a change on a page does not reach until it is saved.
uint8_t StoredTuningMode()
{
    return sim::FindVariable(u"Setup", SetupGuid)->data[TuningModeByte];
}

// Returns a reference into the cache's own buffer, so a test can both read the value and change it
// as a widget would. The buffer is looked up anew at each call, so no pointer is held across a
// load or a save.
uint8_t& CachedTuningMode()
{
    void* buffer = nullptr;
    size_t size = 0;
    REQUIRE(FindCachedVariable(u"Setup", SetupGuid, &buffer, &size) == EFI_SUCCESS);
    REQUIRE(size > TuningModeByte);
    return static_cast<uint8_t*>(buffer)[TuningModeByte];
}

// The Tuning tab, its first row focused.
void OpenTuning()
{
    EnterSetup();
    SelectTab(10009);
}

// Tuning Mode moves one option down.
void NextTuningMode()
{
    // The first Enter opens the list of options and the second takes the one below the current.
    // The focus must be on Tuning Mode, as OpenTuning leaves it; from the default 1 this gives 2.
    sim::Tap(u'\r');
    sim::RunFor(300);
    sim::Tap(SCAN_DOWN);
    sim::Tap(u'\r');
    sim::RunFor(300);
}

// Waits for the box and checks its question before the key is sent, so that an unexpected box is
// not answered unnoticed. The default key, Enter, presses OK, which has the focus when the box
// opens.
void Answer(EFI_STRING_ID question, char16_t key = u'\r')
{
    REQUIRE(sim::RunUntil([] { return ShownPage == MessageBoxPage; }, 1'000));
    CHECK(BoxText() == question);
    sim::RunFor(100);
    sim::Tap(key);
    sim::RunFor(300);
}

} // namespace

TEST_CASE("a reset stays due after Save Setup Values when a later change is discarded, which writes nothing")
{
    OpenTuning();
    NextTuningMode();
    REQUIRE(CachedTuningMode() == 2);
    REQUIRE(RunExitAction(3));
    Answer(Str::SaveConfigurationQuestion);
    // The save has reached the store while setup stays open; it is this save that makes the reset
    // due.
    CHECK(StoredTuningMode() == 2);
    CHECK(ValuesSaved);
    CHECK(ShownPage == AdvancedFrameRoot);

    // The focus went back to the page; the next change is made as a widget makes it, in the cache.
    CachedTuningMode() = 3;
    REQUIRE(RunExitAction(2));
    Answer(Str::ExitWithoutSavingQuestion);
    // The discarded 3 needs no reset by itself. It comes from the earlier save: leaving with
    // nothing saved, as in the first test, goes on to boot instead.
    REQUIRE(sim::RunUntil([] { return sim::RequestedReset().has_value(); }));
    // The 2 of the first save is kept, and the 3 that stood in the cache is lost.
    CHECK(StoredTuningMode() == 2);
}

TEST_CASE("F5 loads the optimized defaults, F2 the values stored, and Cancel keeps the changes")
{
    OpenTuning();
    NextTuningMode();
    sim::Tap(SCAN_F5);
    // With SCAN_NULL the question is checked but no button is pressed, so the box is still open
    // for the keys that follow.
    Answer(Str::LoadOptimizedDefaultsQuestion, SCAN_NULL);
    // Cancel is the second button.
    sim::Tap(SCAN_LEFT);
    sim::Tap(u'\r');
    REQUIRE(sim::RunUntil([] { return ShownPage == AdvancedFrameRoot; }, 1'000));
    CHECK(CachedTuningMode() == 2);

    sim::Tap(SCAN_F5);
    Answer(Str::LoadOptimizedDefaultsQuestion);
    CHECK(ShownPage == AdvancedFrameRoot);
    // The optimized default of Tuning Mode is 1, and it replaces the 2 chosen above in the cache.
    CHECK(CachedTuningMode() == 1);

    // The default and the stored value are both 1. Without another value in the cache, the check
    // after F2 would pass even if F2 did nothing.
    CachedTuningMode() = 3;
    sim::Tap(SCAN_F2);
    Answer(Str::LoadPreviousValuesQuestion);
    CHECK(CachedTuningMode() == 1);
    CHECK(StoredTuningMode() == 1);
    CHECK(!sim::RequestedReset());
}

TEST_CASE("a driver's reset request asks Reset Without Saving, whose OK leaves with a reset and saves nothing")
{
    OpenTuning();
    NextTuningMode();
    // The call returns success while its question is still open, so the driver does not wait for
    // the user's answer.
    CHECK(HandleBrowserActionRequest(EFI_BROWSER_ACTION_REQUEST_RESET) == EFI_SUCCESS);
    Answer(Str::ResetWithoutSavingQuestion);
    REQUIRE(sim::RunUntil([] { return sim::RequestedReset().has_value(); }));
    // The 2 chosen above was in the cache alone, and the reset drops it.
    CHECK(StoredTuningMode() == 1);
}

TEST_CASE("F1 shows the hot keys, and the box only returns")
{
    EnterSetup();
    sim::Tap(SCAN_F1);
    REQUIRE(sim::RunUntil([] { return ShownPage == MessageBoxPage; }, 1'000));
    sim::RunFor(200);
    CHECK(BoxText() == Str::GeneralHelpBoxKeys);
    CHECK(MatchesReference("frontend/general_help"));
    sim::Tap(u'\r');
    REQUIRE(sim::RunUntil([] { return ShownPage == AdvancedFrameRoot; }, 1'000));
    CHECK(SetupRunning);
}

TEST_CASE("a number, a one-of, a check box and a string changed are exactly what F10 lists and saves")
{
    EnterSetup();
    SelectTab(10015);
    // Full Screen Logo has the focus: Enabled becomes Native Resolution.
    sim::Tap(u'\r');
    sim::RunFor(300);
    sim::Tap(SCAN_DOWN);
    sim::Tap(u'\r');
    sim::RunFor(300);
    // The others as their widgets store them, in the cache: a Setup Prompt Timeout of 7, NumLock Off, Fast Boot on
    // and a System Name.
    void* buffer = nullptr;
    size_t size = 0;
    REQUIRE(FindCachedVariable(u"Timeout", EFI_GLOBAL_VARIABLE, &buffer, &size) == EFI_SUCCESS);
    *static_cast<uint16_t*>(buffer) = 7;
    // The same two locals now describe another variable, so the Timeout has to be written before
    // this lookup.
    REQUIRE(FindCachedVariable(u"Setup", SetupGuid, &buffer, &size) == EFI_SUCCESS);
    auto* cached = static_cast<uint8_t*>(buffer);
    cached[300] = 0;
    cached[301] = 1;
    // Four UTF-16 letters take eight bytes; the terminator is not copied.
    std::memcpy(cached + 310, u"Desk", 8);
    // These values went into the cache past their widgets, so the page is told to read them again
    // before its picture is compared.
    RefreshShownPages();
    sim::RunFor(300);
    CHECK(MatchesReference("frontend/boot_changed"));

    sim::Tap(SCAN_F10);
    REQUIRE(sim::RunUntil([] { return ShownPage == ChangeLogPopupRoot && ChangeLogPopupRoot; }, 1'000));
    sim::RunFor(300);
    CHECK(MatchesReference("frontend/boot_change_log"));
    PAGE_NODE* list = FindNodeByOwnId(ChangeLogPopupRoot, 40967);
    REQUIRE(list);
    // The payload holds plain pointers to the texts and a count. They are copied into strings so
    // that the comparison goes by content.
    const auto& entries = *static_cast<LIST_ITEM_PAYLOAD*>(list->item->payload);
    std::vector<std::u16string> lines(entries.texts, entries.texts + entries.count);
    // The comparison covers the number of lines and their order too, so a further change listed by
    // mistake fails here. The old timeout, 65535, is 0xFFFF.
    CHECK(lines == std::vector<std::u16string>{u"Full Screen Logo [Enabled]->[Native Resolution]",
                                               u"Setup Prompt Timeout (seconds) [65535]->[7]",
                                               u"Bootup NumLock State [On]->[Off]", u"Fast Boot [Disabled]->[Enabled]",
                                               u"System Name []->[Desk]"});
    sim::Tap(u'\r');
    REQUIRE(sim::RunUntil([] { return sim::RequestedReset().has_value(); }));
    // The number is stored with its low byte first, so 7 becomes the bytes 7 and 0.
    CHECK(sim::FindVariable(u"Timeout", EFI_GLOBAL_VARIABLE)->data == std::vector<uint8_t>{7, 0});
    // The logo's choice lives in a variable of its own, so this one save writes three variables:
    // Timeout, this one and Setup.
    CHECK(sim::FindVariable(u"TyvUxeSetup", EngineGuid)->data[80] == 2);
    const auto& setup = sim::FindVariable(u"Setup", SetupGuid)->data;
    CHECK(setup[300] == 0);
    CHECK(setup[301] == 1);
    CHECK(std::u16string(reinterpret_cast<const char16_t*>(&setup[310]), 4) == u"Desk");
}

TEST_CASE("a named value of the board is shown, changed and saved through the board's configuration access")
{
    constexpr EFI_GUID ValuesGuid = "5E0B6C3A-9F27-4D8E-B1A4-6C2D7E8F9A01"_guid;
    EnterSetup();
    SelectTab(10017);
    // Start-up Beeps has the focus and shows the board's 1.
    sim::Tap(u'\b');
    // Backspace has removed the 1, so the field holds just the new digit when Enter confirms it.
    sim::Tap(u'2');
    sim::Tap(u'\r');
    sim::RunFor(300);
    CHECK(MatchesReference("frontend/named_value"));
    // Confirming the field does not write the board's variable; that waits for the save through
    // F10.
    CHECK(sim::FindVariable(u"StartupBeeps", ValuesGuid)->data == std::vector<uint8_t>{1});

    sim::Tap(SCAN_F10);
    REQUIRE(sim::RunUntil([] { return ShownPage == ChangeLogPopupRoot && ChangeLogPopupRoot; }, 1'000));
    sim::RunFor(300);
    sim::Tap(u'\r');
    REQUIRE(sim::RunUntil([] { return sim::RequestedReset().has_value(); }));
    CHECK(sim::FindVariable(u"StartupBeeps", ValuesGuid)->data == std::vector<uint8_t>{2});
}

TEST_CASE("a save that fails keeps setup open, and the log then lists the user's change and nothing the save made")
{
    constexpr EFI_GUID ValuesGuid = "5E0B6C3A-9F27-4D8E-B1A4-6C2D7E8F9A01"_guid;
    constexpr EFI_GUID SaveCounterGuid = "81C76078-BFDE-4368-9790-570914C01A65"_guid;
    // Stored without runtime access, the board's value cannot be rewritten with its own attributes.
    SeedVariable(u"StartupBeeps", ValuesGuid, {1}, EFI_VARIABLE_NON_VOLATILE | EFI_VARIABLE_BOOTSERVICE_ACCESS);
    EnterSetup();
    SelectTab(10017);
    sim::Tap(u'\b');
    sim::Tap(u'2');
    sim::Tap(u'\r');
    sim::RunFor(300);
    // Opens the change log and returns its lines as copies. The popup is left open, so the next
    // Enter after a call presses its button and starts the save.
    const auto listed = [] {
        sim::Tap(SCAN_F10);
        REQUIRE(sim::RunUntil([] { return ShownPage == ChangeLogPopupRoot && ChangeLogPopupRoot; }, 1'000));
        sim::RunFor(300);
        const auto& entries =
            *static_cast<LIST_ITEM_PAYLOAD*>(FindNodeByOwnId(ChangeLogPopupRoot, 40967)->item->payload);
        return std::vector<std::u16string>(entries.texts, entries.texts + entries.count);
    };
    const std::vector<std::u16string> before = listed();
    REQUIRE(before.size() == 1);
    // Only the end of the line is compared: the old value and the new one, without the prompt.
    CHECK(before[0].ends_with(u"[1]->[2]"));

    sim::Tap(u'\r');
    REQUIRE(sim::RunUntil([] { return ShownPage == MessageBoxPage; }, 1'000));
    CHECK(BoxText() == Str::SaveFailed);
    sim::Tap(u'\r');
    sim::RunFor(300);
    // The list is the same as before the attempt. A value that the failed save had itself changed
    // in the cache would show up as one more line.
    CHECK(listed() == before);
    CHECK_FALSE(sim::RequestedReset().has_value());
    CHECK(sim::FindVariable(u"StartupBeeps", ValuesGuid)->data == std::vector<uint8_t>{1});
    // Nothing that listens for a save heard of this one.
    CHECK(sim::FindVariable(u"SetUpdateCountVar", SaveCounterGuid) == nullptr);
    CHECK(sim::FindVariable(u"BiosEventLog", BiosEventLogGuid) == nullptr);
}

TEST_CASE("values saved as user defaults come back after the optimized defaults, and F10 stores them")
{
    OpenTuning();
    NextTuningMode();
    REQUIRE(CachedTuningMode() == 2);
    // Action 6 keeps the present values as the user's defaults, and action 7 below brings them
    // back. Both ask first.
    REQUIRE(RunExitAction(6));
    Answer(Str::SaveConfigurationQuestion);
    sim::Tap(SCAN_F5);
    Answer(Str::LoadOptimizedDefaultsQuestion);
    // This has to hold before the restore: with the cache back at 1, the 2 checked later can only
    // come from the saved user defaults.
    REQUIRE(CachedTuningMode() == 1);
    REQUIRE(RunExitAction(7));
    Answer(Str::RestoreUserDefaultsQuestion);
    CHECK(CachedTuningMode() == 2);
    CHECK(ShownPage == AdvancedFrameRoot);

    // The restored values are in the cache and count as changes, so F10 lists them before it
    // writes them.
    sim::Tap(SCAN_F10);
    REQUIRE(sim::RunUntil([] { return ShownPage == ChangeLogPopupRoot && ChangeLogPopupRoot; }, 1'000));
    sim::RunFor(300);
    sim::Tap(u'\r');
    REQUIRE(sim::RunUntil([] { return sim::RequestedReset().has_value(); }));
    CHECK(StoredTuningMode() == 2);
}

TEST_CASE("an exit item asks its question, and its OK saves and leaves")
{
    EnterSetup();
    CachedTuningMode() = 2;
    // The first action of the Exit form is Save Changes and Reset, exit item 1.
    SETUP_CONTROL_RECORD* item = nullptr;
    // The table of pages can have empty places, so each pointer is tested before its form id is
    // read.
    for (const SETUP_PAGE_RECORD* page : SetupData.pages) {
        if (!page || page->formId != 10018)
            continue;
        // The callback returns true to go on and false to stop, so the walk ends at the first
        // action found.
        ForEachPageControl(*page, [&](SETUP_CONTROL_RECORD& control) {
            if (control.type == ControlType::Action && !item)
                item = &control;
            return !item;
        });
    }
    REQUIRE(item);
    // The call comes back while the box is still waiting; the save and the exit follow from the
    // answer given next.
    CHECK(RunSpecialControl(item, nullptr) == 1);
    Answer(Str::SaveAndExitQuestion);
    REQUIRE(sim::RunUntil([] { return sim::LogContains("Setup: leaving the graphical setup"); }));
    CHECK(StoredTuningMode() == 2);
}

TEST_CASE("Enter that reaches a form page's frame does nothing, for its item holds the page and no control")
{
    EnterSetup();
    // The Exit form's page, whose record read as a control would send the handler to a question that is none.
    for (size_t i = 0; i < SetupData.pages.size(); ++i)
        if (SetupData.pages[i] && SetupData.pages[i]->formId == 10018)
            SelectFormPage(static_cast<uint16_t>(i));
    // The loop selects nothing when no page has this form, so the form shown is checked before its
    // items are used.
    REQUIRE(ShownFormId == 10018);
    REQUIRE(CurrentFormPage->HasItem());
    std::vector<PAGE_ITEM*> pageItems{CurrentFormPage->item};
    ForEachNode(CurrentFormPage, [&](PAGE_NODE* node) {
        if (node->HasItem() && node->item->classCode == ItemClass::ItemList)
            pageItems.push_back(node->item);
    });
    // Two items are expected, the page's own and that of its one list; another number means that
    // the wrong items were collected.
    REQUIRE(pageItems.size() == 2);
    for (PAGE_ITEM* pageItem : pageItems) {
        // The page container asks with a result byte.
        uint32_t confirm = 9;
        uint8_t taken = 0;
        // A widget names its item by the item's address, passed as a 64-bit number, and the test
        // hands it over in the same way.
        HandleWidgetEvent(reinterpret_cast<uint64_t>(pageItem), &confirm, &taken);
    }
    // Time passes before the checks, so that a box or an exit started by mistake would show in
    // them.
    sim::RunFor(200);
    CHECK(SetupRunning);
    CHECK(ShownPage == AdvancedFrameRoot);
}

TEST_CASE("the boot priority page's order is written when its box is confirmed, and the cache follows")
{
    AddBootOption(2);
    EnterSetup();
    // The order holds two options of two bytes each, although the test added just one itself.
    REQUIRE(CopyCachedVariable(BootOrderVariable).size() == 4);
    EditedPrioritySize = 4;
    // The order must come from the pool: the confirmation takes the buffer over and sets the
    // pointer to null, as checked below.
    EditedPriorityOrder = static_cast<uint16_t*>(AllocZeroedPool(EditedPrioritySize));
    REQUIRE(EditedPriorityOrder);
    EditedPriorityOrder[0] = 2;
    EditedPriorityOrder[1] = 1;
    CHECK(RunConfirmCode(ConfirmBootPriorityCode, true) == EFI_SUCCESS);
    CHECK(EditedPriorityOrder == nullptr);
    // Option 2 now comes before option 1, each number with its low byte first.
    CHECK(sim::FindVariable(u"BootOrder", EFI_GLOBAL_VARIABLE)->data == std::vector<uint8_t>{2, 0, 1, 0});
    const Bytes cached = CopyCachedVariable(BootOrderVariable);
    CHECK(std::vector<uint8_t>(cached.begin(), cached.end()) == std::vector<uint8_t>{2, 0, 1, 0});
    CHECK(ShownPage == StartPageRoot);
}

TEST_CASE("setup entered again in the same boot leaves no widget of the first run on the page layer")
{
    // While the option boots, the model is gone, and no widget of the advanced mode is left to report to it: only
    // the fixed pages and the box that confirmed the exit stay.
    size_t leftWhileBooting = 0;
    size_t strayWhileBooting = 0;
    SeedVariable(u"Timeout", EFI_GLOBAL_VARIABLE, {0xFF, 0xFF});
    // This runs when the boot flow starts the option, still inside the test's own RunUntil, so the
    // counters captured by reference are alive.
    AddBootOption(1).run = [&](EFI_LOADED_IMAGE_PROTOCOL&) {
        const std::vector<uint64_t> fixed = {uint64_t(StartPageRoot->item), uint64_t(BootPriorityRoot->item),
                                             uint64_t(BbsMenuRoot->item), uint64_t(BackdropPage.item),
                                             uint64_t(MessageBoxPage ? MessageBoxPage->item : nullptr)};
        for (CWidget* child : PageLayerChildren()) {
            const CSetupItemWidget* page = CSetupItemWidget::ItemOf(child);
            ++leftWhileBooting;
            // A child counts as stray when it is no setup item at all or when its item is not one
            // of the fixed pages. A widget's user data is the address of its item.
            strayWhileBooting += !page || std::ranges::count(fixed, page->GetUserData()) == 0;
        }
        // The failure sends the boot flow back, which is how setup comes to be opened a second
        // time.
        return EFI_NOT_FOUND;
    };
    PowerOnIntoSetup();
    // Counted before F3 builds the favourites' page, so the second run is compared with a layer
    // that does not hold it.
    const size_t firstRun = PageLayerChildren().size();
    // The favourites' page, once shown, stays on the page layer for the rest of the run.
    Press(SCAN_F3);
    REQUIRE(ShownPage == FavoritesPageRoot);
    Press(SCAN_ESC);
    REQUIRE(ShownPage == AdvancedFrameRoot);
    sim::Tap(SCAN_ESC);
    REQUIRE(sim::RunUntil([] { return ShownPage == MessageBoxPage; }, 1'000));
    sim::Tap(u'\r');
    REQUIRE(sim::RunUntil([] { return !StartedOptions().empty(); }));
    // The option returns, and the boot flow opens setup once more.
    REQUIRE(sim::RunUntil([] { return SetupRunning && ShownPage == AdvancedFrameRoot; }, 20'000));
    // Without this check the zero below would prove nothing, for it also holds when the option
    // never ran or the layer was empty.
    CHECK(leftWhileBooting != 0);
    CHECK(strayWhileBooting == 0);

    // The pages are built anew for this run; a widget left from the first would report to an item freed since.
    const std::vector<CWidget*> children = PageLayerChildren();
    CHECK(children.size() == firstRun);
    // The addresses are read after the second start, since the first run's items are gone and
    // their addresses mean nothing now.
    const std::vector<uint64_t> items = {uint64_t(StartPageRoot->item), uint64_t(BootPriorityRoot->item),
                                         uint64_t(BbsMenuRoot->item), uint64_t(BackdropPage.item),
                                         uint64_t(AdvancedFrameRoot->item)};
    for (CWidget* child : children) {
        const CSetupItemWidget* page = CSetupItemWidget::ItemOf(child);
        REQUIRE(page);
        CHECK(std::ranges::count(items, page->GetUserData()) == 1);
    }
}

TEST_CASE("Esc on the boot priority page or the BBS menu asks to save and exit, as their save buttons do")
{
    AddBootOption(2);
    EnterSetup();
    for (PAGE_NODE* page : {BootPriorityRoot, BbsMenuRoot}) {
        REQUIRE(page);
        // After the first round the boot priority page is still shown. Setting the current page
        // back gives both rounds the same start.
        CurrentPageRoot = StartPageRoot;
        ShowPageTree(page, nullptr);
        sim::RunFor(300);
        sim::Tap(SCAN_ESC);
        REQUIRE(sim::RunUntil([] { return ShownPage == MessageBoxPage; }, 1'000));
        CHECK(BoxText() == Str::SaveAndExitQuestion);
        // Cancel goes back to the page.
        sim::Tap(SCAN_RIGHT);
        sim::Tap(u'\r');
        // The lambda holds a copy of the pointer, so it waits for the very page that Esc was
        // pressed on.
        CHECK(sim::RunUntil([page] { return ShownPage == page; }, 1'000));
    }
}

TEST_CASE("without the pointer service Delete shows no setup, and the boot goes on")
{
    SeedVariable(u"Timeout", EFI_GLOBAL_VARIABLE, {0xFF, 0xFF});
    AddBootOption(1);
    sim::PowerOn();
    sim::RunFor(500);
    // The service is taken from every handle that offers it, after the board has published it and
    // before Delete is pressed.
    for (EFI_HANDLE handle : LocateHandles(POINTER_SERVICE_PROTOCOL::Guid))
        UninstallProtocol(handle, POINTER_SERVICE_PROTOCOL::Guid, HandleProtocol<POINTER_SERVICE_PROTOCOL>(handle));
    sim::Tap(SCAN_DELETE);
    REQUIRE(sim::RunUntil([] { return !StartedOptions().empty(); }));
    // The log shows that Delete was seen and setup was tried, so the boot went on because of the
    // absent service and not because the key was missed.
    CHECK(sim::LogContains("entering setup"));
    CHECK(ShownPage == nullptr);
    CHECK(SetupRunning == 0);
}
