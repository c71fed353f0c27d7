/*
 * Puts a recorder in place of the screen that the dialogs show their pages on, over a freshly
 * started simulated board. The hooks in DialogScreen capture nothing and reach the fixture through
 * the static current, so one fixture can be in use at a time.
 */
#include "tests/host/dialogs/dialog_fixture.h"

#include "engine/text/languages.h"
#include "tests/firmware/machine.h"
#include "tests/host/support/test.h"

DialogFixture* DialogFixture::current = nullptr;

DialogFixture::DialogFixture()
{
    sim::StartBoard();
    REQUIRE(sim::StartDriver() == EFI_SUCCESS);
    // The session makes the table when the graphical setup starts.
    InitLanguageTable();
    current = this;
    DialogScreen = {};
    DialogScreen.showPage = [](PAGE_NODE* page, PAGE_ITEM*) { current->shown.push_back(page); };
    DialogScreen.showReturnPage = [](ReturnFocus) { ++current->returns; };
    DialogScreen.runModal = [] {
        // The count moves on before the step runs, so a box opened from inside a step gets the
        // next step and not the same one again.
        const size_t step = static_cast<size_t>(current->loops++);
        if (step < current->steps.size() && current->steps[step])
            current->steps[step]();
    };
    DialogScreen.endModal = [] {};
    DialogScreen.refreshPage = [](PAGE_NODE* page) { current->refreshed.push_back(page); };
    DialogScreen.setPointerVisible = [](bool visible) { current->pointerVisible = visible; };
}

DialogFixture::~DialogFixture()
{
    DialogScreen = {};
    current = nullptr;
}

void Press(PAGE_NODE* page, uint32_t ownId)
{
    PAGE_NODE* node = FindNodeByOwnId(page, ownId);
    REQUIRE(node);
    REQUIRE(node->HasItem());
    LAYOUT_ITEM_PAYLOAD* payload = node->item->Layout();
    REQUIRE(payload);
    // The action comes first; an item without one must have a value callback, which is given a
    // null value.
    if (payload->action)
        payload->action(node->item);
    else {
        REQUIRE(bool(payload->value));
        payload->value(node->item, nullptr);
    }
}

EFI_STRING_ID TextOf(PAGE_NODE* page, uint32_t ownId)
{
    PAGE_NODE* node = FindNodeByOwnId(page, ownId);
    REQUIRE(node);
    REQUIRE(node->item->Layout());
    return node->item->Layout()->stringId;
}
