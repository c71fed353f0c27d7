// Favourites and the setup tree map on the simulated board: F3 opens the map, Enter pins a control, the save keeps
// the list in "PinBd", and the favourites tab shows the pinned controls as working rows.
#include "engine/forms/setup_model.h"
#include "engine/post/post_state.h"
#include "engine/text/strings.h"
#include "frontend/control_binding.h"
#include "frontend/dialogs/change_log.h"
#include "frontend/favorites/favorite_list.h"
#include "frontend/favorites/favorites_layout.h"
#include "frontend/favorites/favorites_page.h"
#include "frontend/graphical_setup.h"
#include "frontend/page_display.h"
#include "frontend/pages/advanced_frame.h"
#include "frontend/pages/frame_layout.h"
#include "frontend/widget_events.h"
#include "generated/string_ids.h"
#include "tests/firmware/hardware.h"
#include "tests/firmware/keyboard.h"
#include "tests/firmware/machine.h"
#include "tests/firmware/nvram.h"
#include "tests/firmware/processor.h"
#include "tests/host/support/form_driver.h"
#include "tests/host/support/load_options.h"
#include "tests/host/support/pictures.h"
#include "tests/host/support/setup_session.h"
#include "tests/host/support/test.h"
#include "toolkit/application.h"
#include "toolkit/focus_manager.h"
#include "toolkit/widgets/setup_item_widget.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

using namespace fixture;

namespace {

// The two rows of the start form that the map lists, the board's date and time, and two of the Tuning form's.
// The date's refresh and the end of its scope are records of the form as well, so the time is the ninth.
constexpr FAVORITE_RECORD SystemDate{6, 0, 10004}, SystemTime{9, 0, 10004};
constexpr FAVORITE_RECORD CpuRatioMode{20, 0, 10009}, ReferenceClock{31, 0, 10009};
constexpr EFI_GUID DeviceFormSet = "6B1E2F3A-4C5D-4E6F-8A9B-0C1D2E3F4A5B"_guid;
constexpr EFI_GUID OtherFormSet = "0D4C3B2A-1F0E-4D9C-8B7A-695847362514"_guid;

void SeedFavorites(std::initializer_list<FAVORITE_RECORD> records)
{
    std::vector<uint8_t> bytes(records.size() * sizeof(FAVORITE_RECORD));
    std::memcpy(bytes.data(), records.begin(), bytes.size());
    SeedVariable(FavoritesVariableName, FavoritesVariableGuid, bytes);
}

// A device's form set of forty numbers on one form, published while setup runs: its controls join the model's table,
// which can move. The texts are the form set's title and the numbers' prompt.
void PublishDeviceForms(sim::FormDriver& driver, const EFI_GUID& formSet, EFI_FORM_ID form, uint16_t firstQuestion,
                        const std::string& store, const std::vector<std::u16string>& texts)
{
    ifr::Builder forms;
    forms.FormSet(formSet, 1).VarStore(1, 16, store).Form(form, 1);
    for (uint16_t i = 0; i < 40; ++i)
        forms
            .Numeric({.prompt = 2, .id = static_cast<EFI_QUESTION_ID>(firstQuestion + i), .varStore = 1, .offset = 0},
                     0, 9, 1)
            .End();
    forms.End().End();
    driver.buffer.assign(16, 0);
    driver.Publish(ifr::PackageList(formSet, {forms.Package(), ifr::StringPackage("en-US", texts)}));
    sim::RunFor(600);
}

// "Delete All" at an earlier session: the defaults stay away.
void SeedClearedList()
{
    SeedVariable(FavoritesClearedVariableName, FavoritesVariableGuid, {1},
                 EFI_VARIABLE_NON_VOLATILE | EFI_VARIABLE_BOOTSERVICE_ACCESS);
}

// The controls of the board's forms whose prompts the default favourites name, in the order of pages and controls.
const std::vector<std::u16string>& DefaultTexts()
{
    static const std::vector<std::u16string> texts{u"Tuning Mode",
                                                   u"Eco Mode",
                                                   u"Performance Boost",
                                                   u"CPU Ratio Mode",
                                                   u"Reference Clock (x0.1 MHz)",
                                                   u"Core Voltage Mode",
                                                   u"Memory Profile",
                                                   u"Memory Voltage",
                                                   u"CPU Configuration",
                                                   u"Storage Configuration",
                                                   u"Full Screen Logo",
                                                   u"Setup Prompt Timeout (seconds)",
                                                   u"Fast Boot"};
    return texts;
}

std::vector<FAVORITE_RECORD> StoredFavorites()
{
    const sim::Variable* stored = sim::FindVariable(FavoritesVariableName, FavoritesVariableGuid);
    std::vector<FAVORITE_RECORD> records;
    if (!stored)
        return records;
    records.resize(stored->data.size() / sizeof(FAVORITE_RECORD));
    std::memcpy(records.data(), stored->data.data(), records.size() * sizeof(FAVORITE_RECORD));
    return records;
}

std::u16string EntryText(const PAGE_NODE* node)
{
    return node && node->HasItem() && node->item->text ? std::u16string{node->item->text} : std::u16string{};
}

std::u16string TreeMapHelp()
{
    PAGE_NODE* help = FindPageNode(FavoritesPageRoot, LookupTreeMapHelp);
    const CSetupItemWidget* widget = help ? help->widget : nullptr;
    if (!widget || !widget->GetValueData())
        return {};
    return std::u16string{reinterpret_cast<const char16_t*>(widget->GetValueData())};
}

std::vector<std::u16string> FavoriteTexts()
{
    std::vector<std::u16string> texts;
    for (PAGE_NODE* entry = FirstChild(FindPageNode(FavoritesPageRoot, LookupFavoritesList)); entry;
         entry = entry->next)
        texts.push_back(EntryText(entry));
    return texts;
}

} // namespace

TEST_CASE("F3 opens the tree map of the start form, Enter pins a control once, and F10 stores the list")
{
    SeedClearedList();
    EnterSetup();
    Press(SCAN_F3);
    REQUIRE(ShownPage == FavoritesPageRoot);
    PAGE_NODE* row = FindShownTreeRow();
    REQUIRE(row);
    CHECK(row->item->formId == 10004);
    CHECK(FavoriteTexts().empty());
    // The focused entry's help shows under the map, and follows the focus.
    CHECK(TreeMapHelp() == u"The date of the real-time clock, as month, day and year.");
    Press(SCAN_DOWN);
    CHECK(TreeMapHelp() == u"The time of the real-time clock, in 24-hour format.");
    Press(SCAN_UP);

    // The first entry has the focus; Enter pins it, and pins it only once.
    Press(u'\r');
    Press(u'\r');
    CHECK(FavoriteTexts() == std::vector<std::u16string>{u"System Date"});
    Press(SCAN_DOWN);
    Press(u'\r');
    CHECK(FavoriteTexts() == std::vector<std::u16string>{u"System Date", u"System Time"});
    CHECK(MatchesReference("frontend/favorites_page"));
    const sim::Variable* cleared = sim::FindVariable(FavoritesClearedVariableName, FavoritesVariableGuid);
    REQUIRE(cleared);
    CHECK(cleared->data == std::vector<uint8_t>{0});
    // Nothing is stored before the save.
    CHECK(StoredFavorites().empty());

    Press(SCAN_ESC);
    REQUIRE(ShownPage == AdvancedFrameRoot);
    sim::Tap(SCAN_F10);
    REQUIRE(sim::RunUntil([] { return ShownPage == ChangeLogPopupRoot && ChangeLogPopupRoot; }, 1'000));
    sim::RunFor(200);
    sim::Tap(u'\r');
    REQUIRE(sim::RunUntil([] { return sim::RequestedReset().has_value(); }));
    const std::vector<FAVORITE_RECORD> stored = StoredFavorites();
    REQUIRE(stored.size() == 2);
    CHECK(stored[0].formId == 10004);
    CHECK(stored[1].formId == 10004);
    CHECK(stored[0] != stored[1]);
    CHECK(stored[0] == SystemDate);
    CHECK(stored[1] == SystemTime);
}

namespace {

void Focus(PAGE_NODE* node)
{
    REQUIRE(NodeFrame(node));
    CApplication::GetInstance()->SetFocus(NodeFrame(node));
    sim::RunFor(100);
}

PAGE_NODE* FavoriteEntry(size_t index)
{
    PAGE_NODE* entry = FirstChild(FindPageNode(FavoritesPageRoot, LookupFavoritesList));
    for (; entry && index > 0; --index)
        entry = entry->next;
    return entry;
}

bool HasFocus(const PAGE_NODE* node)
{
    const CWidget* frame = NodeFrame(node);
    CFocusManager* manager = CSetupItemWidget::FocusManager();
    for (const CWidget* up = manager ? manager->FocusedWidget() : nullptr; up; up = up->GetParent()) {
        if (up == frame)
            return true;
    }
    return false;
}

std::u16string ToggleText()
{
    const WideString text = GetHiiString(OwnPackageList(), Str::TreeMapExpandAll);
    return text ? std::u16string{text.View()} : std::u16string{};
}

} // namespace

TEST_CASE("Delete unpins the focused favourite, Delete All empties the list for good, and the toggle alternates")
{
    SeedFavorites({SystemDate, SystemTime, {99, 0, 10004}});
    EnterSetup();
    Press(SCAN_F3);
    REQUIRE(ShownPage == FavoritesPageRoot);
    // The record whose control is gone shows no entry.
    REQUIRE(FavoriteTexts() == std::vector<std::u16string>{u"System Date", u"System Time"});

    // The first one goes, and the focus moves on to the next; the last one, and it moves back.
    Focus(FavoriteEntry(0));
    Press(SCAN_DELETE);
    CHECK(FavoriteTexts() == std::vector<std::u16string>{u"System Time"});
    CHECK(HasFocus(FavoriteEntry(0)));
    Focus(FindTreeRowByForm(10004)->child);
    Press(u'\r');
    REQUIRE(FavoriteTexts() == std::vector<std::u16string>{u"System Time", u"System Date"});
    Focus(FavoriteEntry(1));
    Press(SCAN_DELETE);
    CHECK(HasFocus(FavoriteEntry(0)));

    Focus(FindPageNode(FavoritesPageRoot, LookupDeleteAll));
    Press(u'\r');
    CHECK(FavoriteTexts().empty());
    // The record of the gone control stays.
    CHECK(FavoriteRecords.size() == 1);
    const sim::Variable* cleared = sim::FindVariable(FavoritesClearedVariableName, FavoritesVariableGuid);
    REQUIRE(cleared);
    CHECK(cleared->data == std::vector<uint8_t>{1});

    CHECK(ToggleText() == u"expand all");
    Focus(FindPageNode(FavoritesPageRoot, LookupTreeToggle));
    Press(u'\r');
    CHECK(ToggleText() == u"collapse all");
    Press(u'\r');
    CHECK(ToggleText() == u"expand all");

    // Recovering brings the board's default favourites over the stored list, and forgets the deletion.
    Focus(FindPageNode(FavoritesPageRoot, LookupRecoverDefault));
    Press(u'\r');
    CHECK(FavoriteTexts() == DefaultTexts());
    CHECK(FavoriteRecords.size() == 1 + DefaultTexts().size());
    CHECK(sim::FindVariable(FavoritesClearedVariableName, FavoritesVariableGuid)->data == std::vector<uint8_t>{0});
    // Once more adds none twice.
    Press(u'\r');
    CHECK(FavoriteTexts() == DefaultTexts());
}

TEST_CASE("a fresh board lists its default favourites once, on the map and on the tab, and a save keeps them")
{
    EnterSetup();
    Press(SCAN_F3);
    REQUIRE(ShownPage == FavoritesPageRoot);
    CHECK(FavoriteTexts() == DefaultTexts());
    Press(SCAN_ESC);
    REQUIRE(ShownPage == AdvancedFrameRoot);
    Press(SCAN_LEFT);
    REQUIRE(ShownFormId == FavoritesFormId);
    size_t groups = 0;
    for (PAGE_NODE* group = FirstChild(FindFirstItemList(CurrentFormPage)); group; group = group->next)
        groups += group->item->Control() ? 1 : 0;
    CHECK(groups == DefaultTexts().size());

    sim::Tap(SCAN_F10);
    REQUIRE(sim::RunUntil([] { return ShownPage == ChangeLogPopupRoot && ChangeLogPopupRoot; }, 1'000));
    sim::RunFor(200);
    sim::Tap(u'\r');
    REQUIRE(sim::RunUntil([] { return sim::RequestedReset().has_value(); }));
    const std::vector<FAVORITE_RECORD> stored = StoredFavorites();
    CHECK(stored.size() == DefaultTexts().size());
    CHECK(std::ranges::all_of(stored, [&](const FAVORITE_RECORD& record) {
        return std::ranges::count(stored, record) == 1 && record.formId >= 10009;
    }));
}

TEST_CASE("stored favourites are working rows of the favourites tab, and F4 on one goes to its control")
{
    SeedFavorites({ReferenceClock, SystemDate, CpuRatioMode});
    EnterSetup();
    // The favourites tab is the first, left of the start form's.
    Press(SCAN_LEFT);
    REQUIRE(ShownFormId == FavoritesFormId);
    PAGE_NODE* list = FindFirstItemList(CurrentFormPage);
    REQUIRE(list);
    std::vector<uint16_t> numbers;
    for (PAGE_NODE* group = FirstChild(list); group; group = group->next)
        numbers.push_back(group->item->Control() ? group->item->Control()->controlNumber : 0);
    CHECK(numbers ==
          std::vector<uint16_t>{ReferenceClock.controlNumber, SystemDate.controlNumber, CpuRatioMode.controlNumber});
    CHECK(MatchesReference("frontend/favorites_tab"));

    Press(SCAN_F3);
    REQUIRE(ShownPage == FavoritesPageRoot);
    Focus(FavoriteEntry(0));
    Press(SCAN_F4);
    REQUIRE(ShownPage == AdvancedFrameRoot);
    CHECK(ShownFormId == 10009);
    PAGE_NODE* target = nullptr;
    for (PAGE_NODE* group = FirstChild(FindFirstItemList(CurrentFormPage)); group; group = group->next) {
        const SETUP_CONTROL_RECORD* control = group->item->Control();
        if (control && control->controlNumber == ReferenceClock.controlNumber)
            target = group;
    }
    REQUIRE(target);
    CHECK(HasFocus(target));

    // Unpinned on the map, and Esc: the frame is back as it was left, on the Tuning form.
    Press(SCAN_F3);
    REQUIRE(ShownPage == FavoritesPageRoot);
    Focus(FavoriteEntry(0));
    Press(SCAN_DELETE);
    REQUIRE(FavoriteTexts().size() == 2);
    Press(SCAN_ESC);
    REQUIRE(ShownPage == AdvancedFrameRoot);
    CHECK(ShownFormId == 10009);
    PAGE_NODE* shown = FindFormPageByFormId(ShownFormId);
    REQUIRE(NodeFrame(shown));
    CHECK(NodeFrame(shown)->GetVisible());
}

TEST_CASE("a form set added while setup runs moves the controls, and the map is built again before it is shown")
{
    SeedClearedList();
    EnterSetup();
    Press(SCAN_F3);
    REQUIRE(ShownPage == FavoritesPageRoot);
    Press(SCAN_ESC);
    REQUIRE(ShownPage == AdvancedFrameRoot);

    // A device's form set comes while setup runs.
    sim::FormDriver device;
    PublishDeviceForms(device, DeviceFormSet, 0x5000, 0x40, "DeviceStore", {u"Device", u"Level"});

    Press(SCAN_F3);
    REQUIRE(ShownPage == FavoritesPageRoot);
    CHECK(sim::LogContains("Setup: favourites built again over the changed model"));
    // The entries point at the records as they are now.
    Press(u'\r');
    REQUIRE(FavoriteTexts() == std::vector<std::u16string>{u"System Date"});
    CHECK(FavoriteRecords[0] == SystemDate);

    // One more comes while the map is on screen: the map stays, built again, and its entries work.
    sim::FormDriver other;
    PublishDeviceForms(other, OtherFormSet, 0x5100, 0x80, "OtherStore", {u"Other", u"Depth"});
    REQUIRE(ShownPage == FavoritesPageRoot);
    CHECK(FindShownTreeRow()->item->formId == 10004);
    REQUIRE(FavoriteTexts() == std::vector<std::u16string>{u"System Date"});
    Press(SCAN_DOWN);
    Press(u'\r');
    CHECK(FavoriteTexts() == std::vector<std::u16string>{u"System Date", u"System Time"});
    CHECK(FavoriteRecords[1] == SystemTime);
}
