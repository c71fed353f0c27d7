#include "frontend/dialogs/message_box.h"
#include "frontend/dialogs/popup_list.h"
#include "tests/host/dialogs/dialog_fixture.h"
#include "tests/host/support/test.h"
#include "toolkit/widgets/popup_state.h"

#include <vector>

namespace {

POPUP_LIST_ITEM Item(EFI_STRING_ID text, MENU_ITEM::Kind kind = MENU_ITEM::Normal)
{
    POPUP_LIST_ITEM item{};
    item.text = text;
    item.kind = kind;
    return item;
}

// What the option list does when a row is confirmed inside a dialog.
void ChooseRow(uint16_t row)
{
    PopupListChoice = row;
    PopupListChosen = 1;
}

std::vector<EFI_STRING_ID> Listed()
{
    return {PopupListEntries.ids, PopupListEntries.ids + PopupListEntries.count};
}

} // namespace

TEST_CASE("entries with string 1 or a hidden state are not offered, and a row maps back to its place")
{
    DialogFixture screen;
    POPUP_LIST_ITEM items[] = {Item(40), Item(1), Item(42), Item(43, MENU_ITEM::HiddenKey), Item(44)};
    std::vector<EFI_STRING_ID> listed;
    screen.steps = {[&] {
        listed = Listed();
        CHECK(ModalDialogActive == 1);
        ChooseRow(1);
    }};
    uint16_t index = 0;
    CHECK(ShowPopupList(nullptr, 120, 75, items, 5, &index) == EFI_SUCCESS);
    CHECK(listed == std::vector<EFI_STRING_ID>{40, 42, 44});
    CHECK(index == 2);
    CHECK(items[1].kind == MENU_ITEM::Hidden);
    CHECK(ModalDialogActive == 0);
    CHECK(screen.shown.back() == PopupListPage);
}

TEST_CASE("two entries of one text come back by their own place")
{
    DialogFixture screen;
    POPUP_LIST_ITEM items[] = {Item(40), Item(41), Item(40)};
    screen.steps = {[] { ChooseRow(2); }};
    uint16_t index = 0;
    CHECK(ShowPopupList(nullptr, 120, 75, items, 3, &index) == EFI_SUCCESS);
    CHECK(index == 2);
}

TEST_CASE("a list left without a choice reports none, even after a list that had one")
{
    DialogFixture screen;
    POPUP_LIST_ITEM items[] = {Item(40), Item(41), Item(42)};
    screen.steps = {
        [] { ChooseRow(2); },
        nullptr, // Esc
        [] { Press(PopupListPage, PopupListCancelId); },
        [] {
            ChooseRow(1);
            Press(PopupListPage, PopupListOkId);
        },
    };
    uint16_t index = 0;
    CHECK(ShowPopupList(nullptr, 120, 75, items, 3, &index) == EFI_SUCCESS);
    CHECK(index == 2);
    for (int i = 0; i < 3; ++i) {
        CAPTURE(i);
        index = 9;
        CHECK(ShowPopupList(nullptr, 120, 75, items, 3, &index) == EFI_UNSUPPORTED);
        CHECK(index < 3);
        CHECK(ModalDialogActive == 0);
    }
}

TEST_CASE("a list with nothing to offer says so and chooses nothing, bad arguments are refused")
{
    DialogFixture screen;
    POPUP_LIST_ITEM items[] = {Item(1), Item(41, MENU_ITEM::Hidden)};
    uint16_t index = 5;
    CHECK(ShowPopupList(nullptr, 120, 75, items, 2, &index) == EFI_UNSUPPORTED);
    REQUIRE(!screen.shown.empty());
    CHECK(screen.shown.back() == MessageBoxPage);
    CHECK(TextOf(MessageBoxPage, MessageBoxTextId) == 176);
    CHECK(screen.loops == 0);

    CHECK(ShowPopupList(nullptr, 120, 75, nullptr, 2, &index) == EFI_INVALID_PARAMETER);
    CHECK(ShowPopupList(nullptr, 120, 75, items, 2, nullptr) == EFI_INVALID_PARAMETER);
}

TEST_CASE("the title and help are the caller's texts, copied into the program's package")
{
    DialogFixture screen;
    POPUP_LIST_ITEM items[] = {Item(40), Item(41)};
    EFI_STRING_ID title = 0;
    EFI_STRING_ID help = 0;
    screen.steps = {[&] {
        title = TextOf(PopupListPage, PopupListTitleId);
        help = TextOf(PopupListPage, PopupListHelpId);
        ChooseRow(0);
    }};
    uint16_t index = 0;
    CHECK(ShowPopupList(nullptr, 56, 0xFFFF, items, 2, &index) == EFI_SUCCESS);
    CHECK(title != 56);
    CHECK(title != 0xFFFF);
    CHECK(help == 0xFFFF);
}
