// The boot order dragged on the simple mode is a change of the session: F10 lists the places that changed, and the
// save stores just that order.
#include "common/services.h"
#include "engine/boot/boot_options.h"
#include "engine/post/post_state.h"
#include "engine/variables/variable_cache.h"
#include "frontend/dialogs/change_log.h"
#include "frontend/dialogs/dialog_host.h"
#include "frontend/graphical_setup.h"
#include "frontend/page_display.h"
#include "frontend/pages/advanced_frame.h"
#include "frontend/simple_mode/simple_mode_page.h"
#include "frontend/widget_events.h"
#include "tests/firmware/hardware.h"
#include "tests/firmware/keyboard.h"
#include "tests/firmware/machine.h"
#include "tests/firmware/nvram.h"
#include "tests/firmware/processor.h"
#include "tests/host/support/load_options.h"
#include "tests/host/support/setup_session.h"
#include "tests/host/support/test.h"

#include <cstring>
#include <string>
#include <vector>

using namespace fixture;

namespace {

void EnterSimpleMode()
{
    SeedVariable(u"Timeout", EFI_GLOBAL_VARIABLE, {0xFF, 0xFF});
    AddBootOption(1);
    AddBootOption(2, EFI_NOT_FOUND, 1 | 8); // hidden
    AddBootOption(3);
    SeedOrder(u"BootOrder", {1, 2, 3});
    PowerOnIntoSetup();
    OpenSimpleMode();
    sim::RunFor(300);
}

// The panel reports the order of the items it shows, each by its option number.
void Drag(std::vector<uint16_t> order)
{
    PAGE_NODE* panel = FindPageNode(SimpleModeRoot, 47216);
    REQUIRE(panel);
    uint32_t confirm = 9;
    HandleWidgetEvent(reinterpret_cast<uint64_t>(panel->item), &confirm, order.data());
    REQUIRE(EditedBootOrder);
}

std::vector<std::u16string> ChangeLogLines()
{
    sim::Tap(SCAN_F10);
    REQUIRE(sim::RunUntil([] { return ShownPage == ChangeLogPopupRoot && ChangeLogPopupRoot; }, 1'000));
    sim::RunFor(300);
    PAGE_NODE* list = FindNodeByOwnId(ChangeLogPopupRoot, 40967);
    REQUIRE(list);
    const auto& entries = *static_cast<LIST_ITEM_PAYLOAD*>(list->item->payload);
    return {entries.texts, entries.texts + entries.count};
}

std::u16string NameOf(uint16_t number)
{
    const BOOT_OPTION* option = FindBootOption(number);
    REQUIRE(option);
    return std::u16string{GetBootOptionName(*option)};
}

} // namespace

TEST_CASE("a boot order dragged on the simple mode is listed by F10 place by place, and Ok saves just that order")
{
    EnterSimpleMode();
    // The hidden option 2 keeps its place; 3 and 1 change theirs.
    Drag({3, 2, 1});
    const std::vector<std::u16string> lines = ChangeLogLines();
    CHECK(lines == std::vector<std::u16string>{u"Boot Option #1 [" + NameOf(1) + u"]->[" + NameOf(3) + u"]",
                                               u"Boot Option #3 [" + NameOf(3) + u"]->[" + NameOf(1) + u"]"});

    sim::Tap(u'\r');
    REQUIRE(sim::RunUntil([] { return sim::RequestedReset().has_value(); }));
    CHECK(StoredOrder() == std::vector<uint16_t>{3, 2, 1});
}

TEST_CASE("without a drag F10 on the simple mode still has no changes to list")
{
    EnterSimpleMode();
    CHECK(ChangeLogLines() == std::vector<std::u16string>{u"You have not made any changes to the BIOS settings."});
}
