// The simple mode and the fan page on the simulated board, reached by their keys from the advanced mode.
#include "board/devices/board_devices.h"
#include "engine/post/post_state.h"
#include "engine/text/strings.h"
#include "frontend/board_data/board_data.h"
#include "frontend/boot_pages.h"
#include "frontend/confirm_actions.h"
#include "frontend/dialogs/message_box.h"
#include "frontend/fan/fan_page.h"
#include "frontend/fan/fan_presets.h"
#include "frontend/graphical_setup.h"
#include "frontend/page_display.h"
#include "frontend/pages/advanced_frame.h"
#include "frontend/simple_mode/simple_mode_page.h"
#include "frontend/simple_mode/tuning_mode.h"
#include "frontend/widget_events.h"
#include "generated/string_ids.h"
#include "protocols/hwm_register.h"
#include "protocols/memory_profile.h"
#include "tests/firmware/hardware.h"
#include "tests/firmware/keyboard.h"
#include "tests/firmware/machine.h"
#include "tests/firmware/nvram.h"
#include "tests/firmware/processor.h"
#include "tests/host/support/load_options.h"
#include "tests/host/support/pictures.h"
#include "tests/host/support/setup_session.h"
#include "tests/host/support/test.h"
#include "toolkit/application.h"
#include "toolkit/desktop.h"
#include "toolkit/text_bubble.h"
#include "toolkit/widgets/animated_icon.h"
#include "toolkit/widgets/fan_curve_graph.h"
#include "toolkit/widgets/option_selector.h"
#include "toolkit/widgets/setup_item_widget.h"
#include "toolkit/widgets/static_text.h"
#include "toolkit/widgets/text_button.h"

#include "common/services.h"

#include "engine/variables/variable_cache.h"
#include <algorithm>
#include <vector>

using namespace fixture;

namespace {

void EnterSetupWithOptions()
{
    SeedVariable(u"Timeout", EFI_GLOBAL_VARIABLE, {0xFF, 0xFF});
    AddBootOption(1);
    AddBootOption(2, EFI_NOT_FOUND, 1 | 8); // hidden
    AddBootOption(3);
    SeedOrder(u"BootOrder", {1, 2, 3});
    PowerOnIntoSetup();
}

uint8_t Register(uint8_t bank, uint8_t reg)
{
    uint8_t value = 0;
    LocateProtocol<HWM_REGISTER_PROTOCOL>()->ReadRegister(bank, reg, &value);
    return value;
}

PAGE_NODE* FanNode(uint32_t lookup)
{
    return FindPageNode(FanPageRoot, lookup);
}

} // namespace

TEST_CASE("F7 shows the simple mode with live values and the visible boot entries, and F7 goes back")
{
    EnterSetupWithOptions();
    OpenSimpleMode();
    sim::RunFor(2'000);
    CHECK(MatchesReference("simple_mode/simple_mode"));
    // Two items: the hidden option gets none.
    PAGE_NODE* list = FindPageNode(SimpleModeRoot, 47216);
    REQUIRE(list);
    size_t items = 0;
    for (PAGE_NODE* child = FirstChild(list); child; child = child->next)
        ++items;
    CHECK(items == 2);
    CHECK(FanSpeeds[16] > 0);

    // The last entry dragged to the top: the panel reports the whole cached order in its new sequence.
    const Bytes before = CopyCachedVariable(7);
    REQUIRE(before.size() >= 4);
    std::vector<uint16_t> dragged(before.size() / 2);
    std::memcpy(dragged.data(), before.data(), before.size());
    std::rotate(dragged.begin(), dragged.end() - 1, dragged.end());
    uint32_t confirm = 9;
    HandleWidgetEvent(reinterpret_cast<uint64_t>(list->item), &confirm, dragged.data());
    sim::Tap(SCAN_F7);
    REQUIRE(sim::RunUntil([] { return ShownPage == AdvancedFrameRoot; }, 2'000));
    const Bytes order = CopyCachedVariable(7);
    REQUIRE(order.size() == before.size());
    CHECK(std::memcmp(order.data(), dragged.data(), order.size()) == 0);
    CHECK(dragged.front() == 3);
    // Copied once: a later edit of the order is not overwritten by the old drag.
    void* buffer = nullptr;
    size_t size = 0;
    REQUIRE(FindCachedVariable(u"BootOrder", EFI_GLOBAL_VARIABLE, &buffer, &size) == EFI_SUCCESS);
    const uint16_t later[] = {1, 3};
    std::memcpy(buffer, later, sizeof(later));
    SaveSimpleBootOrder();
    CHECK(std::memcmp(buffer, later, sizeof(later)) == 0);
}

TEST_CASE("F6 opens the fan page, a profile reaches the controller at once and a dragged curve with Apply")
{
    EnterSetupWithOptions();
    sim::Tap(SCAN_F6);
    REQUIRE(sim::RunUntil([] { return FanPageRoot && ShownPage == FanPageRoot; }, 2'000));
    sim::RunFor(300);
    CHECK(MatchesReference("simple_mode/fan_page"));

    PAGE_NODE* full = FanNode(43028);
    REQUIRE(full);
    OnFanModeButton(full->item, nullptr);
    CHECK(Register(0, 0x63) == 0xFF);

    PAGE_NODE* manual = FanNode(43029);
    OnFanModeButton(manual->item, nullptr);
    sim::RunFor(300);
    CHECK(MatchesReference("simple_mode/fan_page_manual"));
    auto* graph = static_cast<CFanCurveGraph*>(SelectedFanGraph->widget);
    REQUIRE(graph);
    CHECK(graph->GetMode() == FanManual);
    // The middle point moves right by ten degrees' worth of chart, and Apply programs it.
    CWidget* middle = graph->GetLayout()->Point(2);
    middle->SetX(middle->GetX() + 50);
    SaveFanCurve(nullptr, nullptr);
    uint32_t values[10];
    REQUIRE(graph->GetPoints(values));
    MapScreenToFanCurve(values, ScreenFanChart());
    CHECK(Register(2, 0x10) == values[2]);
    CHECK(Register(0, 0x61) == values[1]);
}

TEST_CASE("A point dragged between two whole percents stands after Apply where the page shows it when opened again")
{
    EnterSetupWithOptions();
    sim::Tap(SCAN_F6);
    REQUIRE(sim::RunUntil([] { return FanPageRoot && ShownPage == FanPageRoot; }, 2'000));
    OnFanModeButton(FanNode(43029)->item, nullptr);
    auto* graph = static_cast<CFanCurveGraph*>(SelectedFanGraph->widget);
    REQUIRE(graph);
    // A press raises the handle it takes; the chart has 2.46 pixels to a percent, so 31 pixels up ends between two.
    CWidget* middle = graph->GetLayout()->Point(2);
    middle->BringToFront();
    const int32_t dragged = middle->GetY() - 31;
    middle->SetY(dragged);
    sim::RunFor(100);
    REQUIRE(middle->GetY() == dragged);
    SaveFanCurve(nullptr, nullptr);
    sim::RunFor(100);
    uint32_t applied[10];
    REQUIRE(graph->GetPoints(applied));
    CHECK(applied[7] != static_cast<uint32_t>(dragged));
    CHECK(!IsFanCurveChanged());

    OpenFanPage(nullptr, nullptr);
    sim::RunFor(300);
    graph = static_cast<CFanCurveGraph*>(SelectedFanGraph->widget);
    REQUIRE(graph);
    uint32_t reopened[10];
    REQUIRE(graph->GetPoints(reopened));
    CHECK(std::equal(applied, applied + 10, reopened));
}

TEST_CASE("A drag on the simple mode that is discarded reaches neither the page's leaving nor a later save")
{
    EnterSetupWithOptions();
    OpenSimpleMode();
    sim::RunFor(300);
    PAGE_NODE* list = FindPageNode(SimpleModeRoot, 47216);
    REQUIRE(list);
    const Bytes before = CopyCachedVariable(7);
    REQUIRE(before.size() >= 4);
    std::vector<uint16_t> dragged(before.size() / 2);
    std::memcpy(dragged.data(), before.data(), before.size());
    std::reverse(dragged.begin(), dragged.end());
    uint32_t confirm = 9;
    HandleWidgetEvent(reinterpret_cast<uint64_t>(list->item), &confirm, dragged.data());
    REQUIRE(EditedBootOrder);
    // Load Previous Values, confirmed: the cache is read again and the drag goes with the other changes.
    REQUIRE(RunConfirmCode(ConfirmLoadPreviousCode, true) == EFI_SUCCESS);
    CHECK(EditedBootOrder == nullptr);
    sim::Tap(SCAN_F7);
    REQUIRE(sim::RunUntil([] { return ShownPage == AdvancedFrameRoot; }, 2'000));
    const Bytes after = CopyCachedVariable(7);
    REQUIRE(after.size() == before.size());
    CHECK(std::memcmp(after.data(), before.data(), after.size()) == 0);
}

TEST_CASE("The memory profile selector lists the modules' profiles and switches the platform at once")
{
    EnterSetupWithOptions();
    OpenSimpleMode();
    sim::RunFor(300);
    PAGE_NODE* node = FindPageNode(SimpleModeRoot, 47162);
    REQUIRE(node);
    auto* selector = static_cast<COptionSelector*>(node->widget);
    REQUIRE(selector);
    // Both profiles and "Disabled", which is chosen while no profile is active.
    CHECK(selector->GetText() == u"Disabled");
    CApplication::GetInstance()->SetFocus(selector->GetWidget());
    sim::Tap(u'\r');
    REQUIRE(selector->IsListOpen());
    CHECK(selector->GetList()->GetOptionCount() == 3);
    sim::Tap(SCAN_UP);
    sim::Tap(u'\r');
    sim::RunFor(100);
    CHECK_FALSE(selector->IsListOpen());
    CHECK(selector->GetText() == u"Profile#2");
    uint8_t active = 0xFF;
    LocateProtocol<MEMORY_PROFILE_PROTOCOL>()->GetActiveProfile(&active);
    CHECK(active == 1);
    CHECK(GetHiiString(OwnPackageList(), Str::SimpleProfileStatus) == std::u16string_view{u"DDR4-3000 CL15-17-17-35"});

    // "Disabled" again: the platform hears "none", and the status says so.
    sim::Tap(u'+');
    sim::RunFor(100);
    CHECK(selector->GetText() == u"Disabled");
    LocateProtocol<MEMORY_PROFILE_PROTOCOL>()->GetActiveProfile(&active);
    CHECK(active == 0xFF);
    CHECK(GetHiiString(OwnPackageList(), Str::SimpleProfileStatus) == std::u16string_view{u"Disabled"});
}

TEST_CASE("\"SIBoardItemControl\" byte 9 takes the mark out of the simple mode too; its live icons still run")
{
    std::vector<uint8_t> control(35, 0);
    control[9] = 1;
    SeedVariable(u"SIBoardItemControl", BoardItemControlGuid, control);
    EnterSetupWithOptions();
    OpenSimpleMode();
    CHECK(FindPageNode(SimpleModeRoot, 47108) == nullptr);
    // The rows behind it keep their own classes: the live values and the boot list still answer.
    PAGE_NODE* history = FindPageNode(SimpleModeRoot, 47139);
    REQUIRE(history);
    CHECK(history->item->classCode == ItemClass::InfoItem);
    PAGE_NODE* ring = FindPageNode(SimpleModeRoot, 47110);
    REQUIRE(ring);
    auto* icon = static_cast<CAnimatedIcon*>(ring->widget);
    REQUIRE(icon);
    const uint16_t first = icon->CurrentImageId();
    sim::RunFor(300);
    CHECK(icon->CurrentImageId() != first);
    CHECK(icon->CurrentImageId() >= 2385);
    CHECK(icon->CurrentImageId() < 2385 + 28);
}

TEST_CASE("A board with a storage tool gets its button, whose hint shows under the pointer and which starts the tool")
{
    static std::vector<uint8_t> launched;
    BoardDataProviders.storageToolEntries = 1;
    BoardDataProviders.queryStorageTool = [] { return uint8_t{7}; };
    BoardDataProviders.launchStorageTool = [](uint8_t entry) {
        launched.push_back(entry);
        return EFI_SUCCESS;
    };
    EnterSetupWithOptions();
    OpenSimpleMode();
    sim::RunFor(300);
    PAGE_NODE* button = FindPageNode(SimpleModeRoot, 47168);
    REQUIRE(button);
    REQUIRE(button->widget);
    CHECK(button->widget->GetWidget()->GetVisible());

    // The pointer over it brings the hint up below the pointer, and leaving puts it back.
    CApplication::GetInstance()->pointerX = 400;
    CApplication::GetInstance()->pointerY = 300;
    uint32_t entered = 0, left = 1, confirm = 9;
    uint32_t event = 28;
    HandleWidgetEvent(reinterpret_cast<uint64_t>(button->item), &event, &entered);
    CWidget* bubble = CDesktop::GetInstance()->hintBubble->GetWidget();
    CHECK(bubble->GetVisible());
    CHECK(bubble->GetY() == 332);
    CHECK(std::u16string_view{CDesktop::GetInstance()->hintBubble->text}.starts_with(u"Intel Rapid Storage"));
    event = 29;
    HandleWidgetEvent(reinterpret_cast<uint64_t>(button->item), &event, &left);

    HandleWidgetEvent(reinterpret_cast<uint64_t>(button->item), &confirm, nullptr);
    CHECK(launched == std::vector<uint8_t>{7});
}

TEST_CASE("F7 comes back from a simple mode without boot items, whose boot card says that it lists none")
{
    SeedVariable(u"Timeout", EFI_GLOBAL_VARIABLE, {0xFF, 0xFF});
    AddBootOption(2, EFI_NOT_FOUND, 1 | 8);
    SeedOrder(u"BootOrder", {2});
    PowerOnIntoSetup();
    OpenSimpleMode();
    sim::RunFor(2'000);
    PAGE_NODE* hint = FindPageNode(SimpleModeRoot, 47214);
    REQUIRE(hint);
    CHECK(static_cast<CStaticText*>(hint->widget)->GetText() == u"No boot entries.");
    sim::Tap(SCAN_F7);
    REQUIRE(sim::RunUntil([] { return ShownPage == AdvancedFrameRoot; }, 2'000));
}

TEST_CASE("Search on FAQ shows its hint over the simple mode and the page stays usable")
{
    EnterSetupWithOptions();
    OpenSimpleMode();
    PAGE_NODE* faq = FindPageNode(SimpleModeRoot, 47243);
    REQUIRE(faq);
    uint32_t confirm = 9;
    HandleWidgetEvent(reinterpret_cast<uint64_t>(faq->item), &confirm, nullptr);
    sim::RunFor(300);
    CHECK(ShownPage == SimpleModeRoot);
    REQUIRE(SimpleFaqPopupRoot);
    CWidget* popup = NodeFrame(SimpleFaqPopupRoot);
    REQUIRE(popup);
    CHECK(popup->GetVisible());
    CHECK(MatchesReference("simple_mode/faq_hint"));
    sim::Tap(SCAN_F7);
    REQUIRE(sim::RunUntil([] { return ShownPage == AdvancedFrameRoot; }, 2'000));
}

TEST_CASE("F5 on the simple mode brings the defaults into it: the tuning mode, and a drag that goes")
{
    EnterSetupWithOptions();
    OpenSimpleMode();
    sim::RunFor(300);
    // Another mode, kept when the page is left; it sets the processor switches of the overclocking store.
    REQUIRE(CurrentTuningMode == 1);
    PAGE_NODE* name = FindPageNode(SimpleModeRoot, 47209);
    REQUIRE(name);
    uint32_t confirm = 9;
    HandleWidgetEvent(reinterpret_cast<uint64_t>(name->item), &confirm, nullptr);
    const uint8_t chosen = CurrentTuningMode;
    REQUIRE(chosen != 1);
    sim::Tap(SCAN_F7);
    REQUIRE(sim::RunUntil([] { return ShownPage == AdvancedFrameRoot; }, 2'000));
    sim::Tap(SCAN_F7);
    REQUIRE(sim::RunUntil([] { return ShownPage == SimpleModeRoot; }, 2'000));
    sim::RunFor(300);
    REQUIRE(CurrentTuningMode == chosen);

    PAGE_NODE* list = FindPageNode(SimpleModeRoot, 47216);
    REQUIRE(list);
    std::vector<uint16_t> dragged = {3, 2, 1};
    HandleWidgetEvent(reinterpret_cast<uint64_t>(list->item), &confirm, dragged.data());
    REQUIRE(EditedBootOrder);
    // An order that the boot priority page holds unconfirmed goes too.
    EditedPrioritySize = 4;
    EditedPriorityOrder = static_cast<uint16_t*>(AllocZeroedPool(EditedPrioritySize));
    REQUIRE(EditedPriorityOrder);

    sim::Tap(SCAN_F5);
    REQUIRE(sim::RunUntil([] { return ShownPage == MessageBoxPage; }, 1'000));
    sim::RunFor(200);
    sim::Tap(u'\r');
    REQUIRE(sim::RunUntil([] { return ShownPage == SimpleModeRoot; }, 1'000));
    sim::RunFor(300);
    // The page shows the default mode, and the switches that the defaults set are not taken for a hand change.
    CHECK(CurrentTuningMode == 1);
    CHECK(ShownTuningMode == 1);
    CHECK(EditedBootOrder == nullptr);
    CHECK(EditedPriorityOrder == nullptr);
    size_t items = 0;
    for (PAGE_NODE* child = FirstChild(FindPageNode(SimpleModeRoot, 47216)); child; child = child->next)
        ++items;
    CHECK(items == 2);
    sim::Tap(SCAN_F7);
    REQUIRE(sim::RunUntil([] { return ShownPage == AdvancedFrameRoot; }, 2'000));
    void* setup = nullptr;
    size_t size = 0;
    REQUIRE(FindCachedVariable(u"Setup", "EC87D643-EBA4-4BB5-A1E5-3F3E36B20DA9"_guid, &setup, &size) == EFI_SUCCESS);
    REQUIRE(size > 452);
    CHECK(static_cast<const uint8_t*>(setup)[452] == 1);
    const Bytes order = CopyCachedVariable(7);
    REQUIRE(order.size() == 6);
    uint16_t first = 0;
    std::memcpy(&first, order.data(), sizeof(first));
    CHECK(first == 1);
}

TEST_CASE("F7 back from the simple mode gives the focus to the tab that had it, whose page stays")
{
    EnterSetupWithOptions();
    Press(SCAN_RIGHT);
    REQUIRE(ShownFormId == 10009);
    REQUIRE(LastTabItem);
    PAGE_ITEM* tab = CurrentItem;
    OpenSimpleMode();
    sim::RunFor(300);
    sim::Tap(SCAN_F7);
    REQUIRE(sim::RunUntil([] { return ShownPage == AdvancedFrameRoot; }, 2'000));
    sim::RunFor(PageSlideMs);
    CHECK(CurrentItem == tab);
    CHECK(ShownFormId == 10009);
    CHECK(FrameHelpText().starts_with(u"Power Saving and Performance"));
}

TEST_CASE("A boot entry with a name too long for its row shows it on the row, cut, beside option 0")
{
    // As the firmware names the options it makes on a first start.
    const std::u16string name =
        u"UEFI OS on Acpi(PNP0A03,0)/Pci(3|0)/HD(Part1,Sig3BDA1CF1-76B9-45BA-B502-97EE5C778956)";
    SeedVariable(u"Timeout", EFI_GLOBAL_VARIABLE, {0xFF, 0xFF});
    AddBootOption(0);
    AddBootOption(1);
    SeedVariable(u"Boot0000", EFI_GLOBAL_VARIABLE, LoadOption(1, name, OptionPath(0)));
    SeedOrder(u"BootOrder", {0, 1});
    PowerOnIntoSetup();
    OpenSimpleMode();
    sim::RunFor(2'000);
    PAGE_NODE* list = FindPageNode(SimpleModeRoot, 47216);
    REQUIRE(list);
    // Each row shows its text within its own box, on one line: the long name too.
    for (PAGE_NODE* item = FirstChild(list); item; item = item->next) {
        const CWidget* frame = NodeFrame(item);
        REQUIRE(frame);
        const int32_t left = frame->GetScreenX(), top = frame->GetScreenY();
        // Pixels of the row brighter than its background are its text.
        size_t lit = 0;
        for (int32_t y = top; y < top + frame->GetHeight(); ++y)
            for (int32_t x = left; x < left + frame->GetWidth(); ++x)
                lit += (sim::Screen().At(size_t(x), size_t(y)) & 0xFF) > 0x80;
        CAPTURE(item->item->pageIndex);
        CHECK(lit > 100);
        // Nothing of it runs on out of the row.
        const CWidget* label = static_cast<CTextButton*>(item->widget)->LabelWidget();
        REQUIRE(label);
        CHECK(label->GetY() >= 0);
        CHECK(label->GetY() + label->GetHeight() <= frame->GetHeight());
        CHECK(label->GetX() + label->GetWidth() <= frame->GetWidth());
    }
}

TEST_CASE("Two firmware-made boot entries of one disk, cut on their rows, still show the ends where they differ")
{
    const std::u16string start = u"UEFI OS on Acpi(PNP0A03,0)/Pci(3|0)/HD(Part1,Sig3BDA1CF1-76B9-45BA-B502-97EE5C77";
    SeedVariable(u"Timeout", EFI_GLOBAL_VARIABLE, {0xFF, 0xFF});
    AddBootOption(1);
    AddBootOption(2);
    SeedVariable(u"Boot0001", EFI_GLOBAL_VARIABLE, LoadOption(1, start + u"1111)", OptionPath(0)));
    SeedVariable(u"Boot0002", EFI_GLOBAL_VARIABLE, LoadOption(1, start + u"2222)", OptionPath(0)));
    SeedOrder(u"BootOrder", {1, 2});
    PowerOnIntoSetup();
    OpenSimpleMode();
    sim::RunFor(2'000);
    PAGE_NODE* list = FindPageNode(SimpleModeRoot, 47216);
    REQUIRE(list);
    std::vector<std::vector<uint32_t>> rows;
    for (PAGE_NODE* item = FirstChild(list); item; item = item->next) {
        const CWidget* frame = NodeFrame(item);
        REQUIRE(frame);
        std::vector<uint32_t> pixels;
        for (int32_t y = 4; y < frame->GetHeight() - 4; ++y)
            for (int32_t x = 0; x < frame->GetWidth(); ++x)
                pixels.push_back(sim::Screen().At(size_t(frame->GetScreenX() + x), size_t(frame->GetScreenY() + y)));
        rows.push_back(std::move(pixels));
    }
    REQUIRE(rows.size() == 2);
    CHECK(rows[0] != rows[1]);
    CHECK(MatchesReference("simple_mode/boot_entries_of_one_disk"));
}

namespace {

// Both pages, the fan page opened by its key from the simple mode, on a display of that size in that language.
void CheckPagesIn(const std::string& language, uint32_t width, uint32_t height, const std::string& picture)
{
    sim::SetDisplayModes({{width, height}});
    std::vector<uint8_t> code(language.begin(), language.end());
    code.push_back(0);
    SeedVariable(u"PlatformLang", EFI_GLOBAL_VARIABLE, code);
    EnterSetupWithOptions();
    REQUIRE(sim::Screen().width == width);
    OpenSimpleMode();
    sim::RunFor(2'000);
    CHECK(MatchesReference("simple_mode/simple_mode_" + picture));
    sim::Tap(SCAN_F6);
    REQUIRE(sim::RunUntil([] { return FanPageRoot && ShownPage == FanPageRoot; }, 2'000));
    sim::RunFor(300);
    CHECK(MatchesReference("simple_mode/fan_page_" + picture));
}

} // namespace

TEST_CASE("In German the simple mode and the fan page fit their longest texts in their cards and buttons")
{
    CheckPagesIn("de-DE", 1024, 768, "de-DE");
}

TEST_CASE("In Russian the simple mode and the fan page fit their Cyrillic texts")
{
    CheckPagesIn("ru-RU", 1024, 768, "ru-RU");
}

TEST_CASE("In Japanese the simple mode and the fan page show every glyph of their texts")
{
    CheckPagesIn("ja-JP", 1024, 768, "ja-JP");
}

TEST_CASE("The simple mode and the fan page scale to a display of 1024 x 600")
{
    CheckPagesIn("en-US", 1024, 600, "1024x600");
}

TEST_CASE("The simple mode and the fan page scale to a display of 1920 x 1080")
{
    CheckPagesIn("en-US", 1920, 1080, "1920x1080");
}
