// The lists that the board's forms leave to the setup: the boot order position questions and the override links of
// the Boot tab, one group per boot option, expanded when the page opens.
#include "engine/forms/question_values.h"
#include "engine/forms/setup_model.h"
#include "engine/post/post_state.h"
#include "engine/variables/variable_cache.h"
#include "frontend/control_binding.h"
#include "frontend/dialogs/change_log.h"
#include "frontend/page_display.h"
#include "frontend/pages/advanced_frame.h"
#include "frontend/pages/frame_layout.h"
#include "frontend/special_controls.h"
#include "frontend/widget_events.h"
#include "tests/firmware/hardware.h"
#include "tests/firmware/keyboard.h"
#include "tests/firmware/machine.h"
#include "tests/firmware/nvram.h"
#include "tests/firmware/processor.h"
#include "tests/host/support/load_options.h"
#include "tests/host/support/pictures.h"
#include "tests/host/support/setup_session.h"
#include "tests/host/support/test.h"
#include "toolkit/widgets/setup_item_widget.h"

#include <cstring>
#include <string>
#include <vector>

using namespace fixture;

namespace {

void OpenBootTab(std::initializer_list<uint16_t> options)
{
    SeedVariable(u"Timeout", EFI_GLOBAL_VARIABLE, {0xFF, 0xFF});
    for (const uint16_t number : options)
        AddBootOption(number);
    PowerOnIntoSetup();
    // Boot is the sixth tab; setup opens on the second.
    SelectTab(10015);
}

// A one-of's value is the index of its option, which the widget shows by the option's text.
std::u16string ChosenOptionText(PAGE_NODE* value)
{
    if (!value || !value->HasItem() || !value->item->Control() || value->item->Control()->type != ControlType::OneOf)
        return {};
    uint32_t length = 0;
    char16_t* bytes = GetNodeTexts(value->item, &length);
    uint64_t index = 0;
    if (bytes)
        std::memcpy(&index, bytes, sizeof(index));
    FreePoolBuffer(bytes);
    if (!bytes || (!value->item->options && !BuildOptionList(value->item)) ||
        index >= value->item->options->texts.size() || !value->item->options->texts[index])
        return {};
    return std::u16string(value->item->options->texts[index].CStr());
}

struct Row {
    std::u16string prompt;
    std::u16string value;
    PAGE_NODE* group;
};

// The rows of the open page whose prompt begins with the text.
std::vector<Row> RowsStartingWith(std::u16string_view start)
{
    std::vector<Row> rows;
    PAGE_NODE* list = FindFirstItemList(CurrentFormPage);
    for (PAGE_NODE* group = list ? FirstChild(list) : nullptr; group; group = group->next) {
        // A link's chevron comes before its prompt.
        PAGE_NODE* prompt = FirstChild(group);
        while (prompt && prompt->HasItem() && prompt->item->classCode != ItemClass::ControlPrompt)
            prompt = prompt->next;
        if (!prompt || !prompt->HasItem())
            continue;
        const std::u16string text = TextOf(prompt->item);
        if (!text.starts_with(start))
            continue;
        rows.push_back({text, ChosenOptionText(prompt->next), group});
    }
    return rows;
}

} // namespace

TEST_CASE("the boot order question is repeated for each option, numbered, and a choice swaps the two positions")
{
    OpenBootTab({1, 2, 3});
    const auto rows = RowsStartingWith(u"Boot Option #");
    REQUIRE(rows.size() == 3);
    CHECK(rows[0].prompt == u"Boot Option #1");
    CHECK(rows[2].prompt == u"Boot Option #3");
    CHECK(rows[0].value.starts_with(u"Option 0001"));
    CHECK(rows[1].value.starts_with(u"Option 0002"));
    // The override links name the entries themselves, and wear the chevron of every link.
    const auto links = RowsStartingWith(u"Option 000");
    CHECK(links.size() == 3);
    for (const Row& link : links) {
        CHECK(link.group->lookupId == LookupSubmenuGroup);
        PAGE_NODE* chevron = FirstChild(link.group);
        REQUIRE(chevron);
        CHECK(chevron->lookupId == LookupSubmenuArrow);
        CHECK((chevron->widget && chevron->widget->GetWidget()->GetVisible()));
    }

    // The third option in the first place: the first goes to the third.
    PAGE_NODE* value = FirstChild(rows[0].group)->next;
    REQUIRE(value);
    uint16_t third = 2;
    uint32_t confirm = 9;
    HandleWidgetEvent(reinterpret_cast<uint64_t>(value->item), &confirm, &third);
    sim::RunFor(200);
    // Both positions stay on the page, in their order, the first now naming the third option.
    const auto changed = RowsStartingWith(u"Boot Option #");
    REQUIRE(changed.size() == 3);
    for (const Row& row : changed) {
        CAPTURE(ToUtf8(row.prompt));
        CHECK(row.group->item->greyState == 0);
    }
    CHECK(changed[0].prompt == u"Boot Option #1");
    CHECK(changed[0].value.starts_with(u"Option 0003"));
    // F10 lists the change, and Enter saves it.
    sim::Tap(SCAN_F10);
    REQUIRE(sim::RunUntil([] { return ShownPage == ChangeLogPopupRoot && ChangeLogPopupRoot; }, 1'000));
    sim::RunFor(200);
    sim::Tap(u'\r');
    REQUIRE(sim::RunUntil([] { return sim::RequestedReset().has_value(); }));
    CHECK(StoredOrder() == std::vector<uint16_t>{3, 2, 1});
}

TEST_CASE("opening the page again after the options changed shows one group per option, the rows after it in order")
{
    OpenBootTab({1, 2, 3});
    REQUIRE(RowsStartingWith(u"Boot Option #").size() == 3);
    // The list shrinks to two; the next visit frees the old groups and shows the two in their place, and the
    // override section still follows them.
    const uint16_t two = 2;
    StoreControlValue(BootOptionCountVariable, 0, sizeof(two), &two);
    SelectFormPage(static_cast<uint16_t>(CurrentPageIndex));
    sim::RunFor(200);
    const auto rows = RowsStartingWith(u"Boot Option #");
    REQUIRE(rows.size() == 2);
    CHECK(rows[1].prompt == u"Boot Option #2");
    PAGE_NODE* list = FindFirstItemList(CurrentFormPage);
    std::vector<std::u16string> order;
    for (PAGE_NODE* group = FirstChild(list); group; group = group->next)
        order.push_back(TextOf(FirstChild(group)->item));
    const auto priorities = std::find(order.begin(), order.end(), u"Boot Priorities");
    const auto override = std::find(order.begin(), order.end(), u"Boot Override");
    REQUIRE(priorities != order.end());
    REQUIRE(override != order.end());
    // The subtitle, the hidden count question and the two positions.
    CHECK(override - priorities == 4);
}

TEST_CASE("a boot override link too long for its row stays on one line and ends with an ellipsis")
{
    SeedVariable(u"Timeout", EFI_GLOBAL_VARIABLE, {0xFF, 0xFF});
    AddBootOption(1);
    AddBootOption(2);
    const std::u16string lengthy = u"UEFI Vendor Storage Controller " + std::u16string(12, u'X') +
                                   u" on PciRoot(0x0)/Pci(0x1F,0x2)/Sata(0x0,0xFFFF,0x0) with a long name";
    SeedVariable(u"Boot0002", EFI_GLOBAL_VARIABLE, LoadOption(1, lengthy, OptionPath(2)));
    PowerOnIntoSetup();
    SelectTab(10015);
    const auto rows = RowsStartingWith(u"UEFI Vendor");
    REQUIRE(rows.size() == 1);
    CHECK(rows[0].prompt == lengthy);
    // Down to the last row, so that the page scrolls it into view.
    for (int i = 0; i < 16; ++i)
        Press(SCAN_DOWN, 100);
    sim::RunFor(500);
    CHECK(MatchesReference("frontend/boot_override_long_name"));
}

TEST_CASE("an entry prompt takes the number at its first integer conversion only, and stays within its limit")
{
    struct Case {
        std::u16string_view pattern;
        uint32_t number;
        std::u16string_view shown;
    };
    const Case cases[] = {
        {u"Boot Option #%d", 3, u"Boot Option #3"},
        {u"%d. %d%% %s", 12, u"12. %d%% %s"},
        {u"Option %2d", 7, u"Option 7"},
        {u"No number", 1, u"No number"},
        {u"100% sure #%u", 5, u"100% sure #5"},
    };
    for (const Case& each : cases) {
        CAPTURE(std::string(each.pattern.begin(), each.pattern.end()));
        const WideString text = FormatEntryPrompt(each.pattern, each.number, 80);
        CHECK(std::u16string_view(text.CStr()) == each.shown);
    }
    const std::u16string lengthy(200, u'x');
    CHECK(FormatEntryPrompt(lengthy, 1, 80).Length() == 80);
}
