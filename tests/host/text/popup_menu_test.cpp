/*
 * Drives the popup menu through the POST manager's ShowPostMenu on a simulated console. Choose
 * starts the call with a given selection, lets the test press keys, and returns the status and the
 * selection the menu left behind. The menu works on the shared Items vector, which a test
 * therefore fills before calling Choose and does not resize while the menu is open. Cases that are
 * refused call ShowPostMenu directly, since they return without waiting for a key.
 */
#include "board/platform/key_code_input.h"
#include "engine/post/post_manager.h"
#include "engine/post/post_state.h"
#include "engine/text/popup_menu.h"
#include "engine/text/strings.h"
#include "engine/text/text_screen.h"
#include "tests/firmware/keyboard.h"
#include "tests/firmware/machine.h"
#include "tests/firmware/processor.h"
#include "tests/firmware/text_console.h"
#include "tests/host/support/test.h"

#include <functional>
#include <string>
#include <vector>

namespace {

void StartMenus()
{
    sim::SetTextModes({{100, 31}});
    REQUIRE(sim::StartDriver() == EFI_SUCCESS);
    board::InstallKeyCodeInput();
    // The manager answers EFI_NOT_READY while the phase is still DrawingLogo, so the menus need a
    // later one.
    POST_STATUS = PostPhase::PostDone;
}

// The item starts zeroed, so it has neither a callback nor a key until a test sets one.
MENU_ITEM Item(std::u16string_view text, MENU_ITEM::Kind kind = MENU_ITEM::Normal)
{
    MENU_ITEM item{};
    item.text = AddStringInAllLanguages(OwnPackageList(), text);
    item.kind = kind;
    return item;
}

struct Outcome {
    EFI_STATUS status = EFI_NOT_STARTED;
    uint16_t selection = 0;
};

std::vector<MENU_ITEM> Items;

// Shows the menu through the POST manager, and presses the keys as a person does.
Outcome Choose(uint16_t start, const std::function<void()>& keys)
{
    static Outcome outcome;
    // The selection goes both ways: it names the item to start on and receives the one chosen.
    outcome = {EFI_NOT_STARTED, start};
    sim::Start([] {
        outcome.status = PostManager.ShowPostMenu(nullptr, AddStringInAllLanguages(OwnPackageList(), u"Boot"), 0,
                                                  Items.data(), Items.size(), &outcome.selection);
    });
    sim::RunFor(100);
    keys();
    REQUIRE(sim::RunToEnd());
    return outcome;
}

// Turns a position in the screen text into a row. A row takes 101 characters, its 100 cells and a
// separator, so index 1540 lies in row 15. SIZE_MAX means that the text is not shown.
size_t RowOf(std::u16string_view text)
{
    const std::u16string screen = sim::TextScreen();
    const size_t at = screen.find(text);
    return at == std::u16string::npos ? SIZE_MAX : at / 101;
}

} // namespace

TEST_CASE("a menu taller than the screen scrolls with a bar, keeps the selection shown, and wraps round")
{
    StartMenus();
    Items.clear();
    // The names run from A0 to Z0 for 0 to 25 and from A1 on after that. Item 38, for example,
    // gives 38 % 26 = 12 and 38 / 26 = 1, which is "Entry M1".
    for (int i = 0; i < 40; ++i)
        Items.push_back(Item(u"Entry " + std::u16string(1, static_cast<char16_t>(u'A' + i % 26)) +
                             static_cast<char16_t>(u'0' + i / 26)));
    Items[39].kind = MENU_ITEM::Unselectable;
    const Outcome last = Choose(0, [] {
        const std::u16string screen = sim::TextScreen();
        CHECK(screen.find(u"\u25B2") != std::u16string::npos);
        CHECK(screen.find(u"\u25BC") != std::u16string::npos);
        // 21 rows from frame to frame: 19 entries between the borders.
        CHECK(RowOf(u"\u25BC") - RowOf(u"\u25B2") == 18);
        // The 19 visible entries start at the selection, from A0 to S0, so M1 is still below the
        // window.
        CHECK(RowOf(u"Entry A0") != SIZE_MAX);
        CHECK(RowOf(u"Entry M1") == SIZE_MAX);
        sim::Tap(SCAN_UP); // wraps past the one that cannot be chosen
        CHECK(RowOf(u"Entry M1") != SIZE_MAX);
        CHECK(RowOf(u"Entry A0") == SIZE_MAX);
        sim::Tap(u'\r');
    });
    CHECK(last.status == EFI_SUCCESS);
    // Up from item 0 would land on 39, which is unselectable, so the selection goes on to 38.
    CHECK(last.selection == 38);

    const Outcome second = Choose(0, [] {
        sim::Tap(SCAN_DOWN);
        sim::Tap(u'\r');
    });
    CHECK(second.status == EFI_SUCCESS);
    CHECK(second.selection == 1);
}

TEST_CASE("the menu starts on a normal item, refuses one without any, and ends on Esc")
{
    StartMenus();
    // The first two items cannot hold the cursor, which makes index 2 the first place for a
    // selection to fall back to.
    Items = {Item(u"Hidden", MENU_ITEM::Hidden), Item(u"Greyed", MENU_ITEM::Unselectable), Item(u"First"),
             Item(u"Second")};
    // The selection names a hidden item, or lies past the items: the first normal item.
    CHECK(Choose(0, [] { sim::Tap(u'\r'); }).selection == 2);
    CHECK(Choose(9, [] { sim::Tap(u'\r'); }).selection == 2);
    // A start that names a normal item is kept as it is.
    CHECK(Choose(3, [] { sim::Tap(u'\r'); }).selection == 3);
    CHECK(Choose(3, [] { sim::Tap(SCAN_ESC); }).status == EFI_ABORTED);

    Items = {Item(u"Hidden", MENU_ITEM::Hidden), Item(u"Greyed", MENU_ITEM::Unselectable)};
    uint16_t selection = 0;
    // With no normal item to stand on, the menu is refused before anything waits for a key. An
    // empty list gets a different status.
    CHECK(PostManager.ShowPostMenu(nullptr, 0, 0, Items.data(), Items.size(), &selection) == EFI_UNSUPPORTED);
    CHECK(PostManager.ShowPostMenu(nullptr, 0, 0, nullptr, 0, &selection) == EFI_INVALID_PARAMETER);
    POST_STATUS = PostPhase::DrawingLogo;
    // The same items gave EFI_UNSUPPORTED above, so the phase is judged before the items are.
    CHECK(PostManager.ShowPostMenu(nullptr, 0, 0, Items.data(), Items.size(), &selection) == EFI_NOT_READY);
}

TEST_CASE("a hidden key item ends the menu on its key, and Esc then does nothing")
{
    StartMenus();
    MENU_ITEM setup = Item(u"Setup", MENU_ITEM::HiddenKey);
    setup.scanCode = SCAN_F7;
    Items = {Item(u"Disk"), Item(u"Network"), setup};
    const Outcome key = Choose(0, [] {
        // With a hidden key item in the list Esc no longer closes the menu, and only the item's
        // own key ends it here.
        sim::Tap(SCAN_ESC);
        CHECK(sim::IsRunning());
        sim::Tap(SCAN_F7);
    });
    // Leaving by the hidden key reports EFI_ABORTED, the status that Esc gives in a menu without
    // such an item.
    CHECK(key.status == EFI_ABORTED);
}

namespace {

int Calls;

// Runs while the menu is open and changes its items in place: the one just chosen becomes
// unselectable and the third gets a new text. The list therefore needs at least three items.
void Rename(void*, void* menu, uint16_t* selection, void*)
{
    ++Calls;
    auto& items = *static_cast<POPUP_MENU_ITEMS*>(menu);
    items.items[*selection].kind = MENU_ITEM::Unselectable;
    items.items[2].text = AddStringInAllLanguages(OwnPackageList(), u"Renamed");
}

} // namespace

TEST_CASE("an item with a callback keeps the menu open, and the menu follows what the callback changed")
{
    StartMenus();
    Calls = 0;
    Items = {Item(u"Change"), Item(u"Keep"), Item(u"Old name")};
    Items[0].callback = Rename;
    const Outcome chosen = Choose(0, [] {
        sim::Tap(u'\r');
        CHECK(Calls == 1);
        CHECK(sim::IsRunning());
        CHECK(sim::TextScreenContains(u"Renamed"));
        CHECK_FALSE(sim::TextScreenContains(u"Old name"));
        // The cursor has left the item that can no longer be chosen.
        sim::Tap(u'\r');
    });
    // The second Enter fell on item 1, which has no callback, so it closed the menu instead of
    // calling Rename again.
    CHECK(Calls == 1);
    CHECK(chosen.status == EFI_SUCCESS);
    CHECK(chosen.selection == 1);
}
