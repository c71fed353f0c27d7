// Favourites and the setup tree map on the simulated board: F3 opens the map, Enter pins a control, the save keeps
// the list in "PinBd", and the favourites tab shows the pinned controls as working rows.
#include "engine/forms/setup_model.h"
#include "engine/post/post_state.h"
#include "frontend/dialogs/change_log.h"
#include "frontend/favorites/favorite_list.h"
#include "frontend/favorites/favorites_layout.h"
#include "frontend/favorites/favorites_page.h"
#include "frontend/graphical_setup.h"
#include "frontend/page_display.h"
#include "frontend/pages/advanced_frame.h"
#include "frontend/pages/frame_layout.h"
#include "tests/firmware/hardware.h"
#include "tests/firmware/keyboard.h"
#include "tests/firmware/machine.h"
#include "tests/firmware/nvram.h"
#include "tests/firmware/processor.h"
#include "tests/host/support/load_options.h"
#include "tests/host/support/pictures.h"
#include "tests/host/support/test.h"
#include "toolkit/widgets/setup_item_widget.h"

#include <cstring>
#include <string>
#include <vector>

using namespace fixture;

namespace {

void EnterSetup()
{
    SeedVariable(u"Timeout", EFI_GLOBAL_VARIABLE, {0xFF, 0xFF});
    AddBootOption(1);
    sim::PowerOn();
    sim::RunFor(500);
    sim::Tap(SCAN_DELETE);
    REQUIRE(sim::RunUntil([] { return SetupRunning && sim::LogContains("Setup: advanced mode shown"); }));
    sim::RunFor(300);
}

template <typename Key>
void Press(Key key)
{
    sim::Tap(key);
    sim::RunFor(600);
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
    EnterSetup();
    Press(SCAN_F3);
    REQUIRE(ShownPage == FavoritesPageRoot);
    PAGE_NODE* row = FindShownTreeRow();
    REQUIRE(row);
    CHECK(row->item->formId == 10004);
    CHECK(FavoriteTexts().empty());

    // The first entry has the focus; Enter pins it, and pins it only once.
    Press(u'\r');
    Press(u'\r');
    CHECK(FavoriteTexts() == std::vector<std::u16string>{u"System Date"});
    Press(SCAN_DOWN);
    Press(u'\r');
    CHECK(FavoriteTexts() == std::vector<std::u16string>{u"System Date", u"System Time"});
    SavePicture("favorites_page.png");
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
}
