// The advanced frame on the simulated board: its tabs by key and by pointer, sub-forms and their parent link, the
// help of the focused row, the hardware monitor, and the texts that the frame sets at run time.
#include "board/drivers/pointer_service.h"
#include "engine/post/post_state.h"
#include "engine/post/program_strings.h"
#include "engine/startup.h"
#include "frontend/control_binding.h"
#include "frontend/graphical_setup.h"
#include "frontend/page_display.h"
#include "frontend/pages/advanced_frame.h"
#include "frontend/pages/form_pages.h"
#include "frontend/pages/formatted_string.h"
#include "frontend/pages/frame_layout.h"
#include "frontend/pages/hardware_monitor.h"
#include "frontend/widget_events.h"
#include "generated/string_ids.h"
#include "tests/firmware/display.h"
#include "tests/firmware/hardware.h"
#include "tests/firmware/keyboard.h"
#include "tests/firmware/machine.h"
#include "tests/firmware/processor.h"
#include "tests/host/support/load_options.h"
#include "tests/host/support/pictures.h"
#include "tests/host/support/setup_session.h"
#include "tests/host/support/test.h"
#include "toolkit/focus_manager.h"
#include "toolkit/widgets/page_container.h"
#include "toolkit/widgets/setup_item_widget.h"

#include <string>

using namespace fixture;

namespace {

constexpr EFI_GUID BoardItemControlGuid = "0024FD50-3BC1-436C-BDDD-2C92515C1285"_guid;
constexpr EFI_FORM_ID AdvancedForm = 10010, StorageForm = 10021, TuningForm = 10009, BootForm = 10015;
// Where the design puts the tab bar and the first row of a page.
constexpr uint32_t TabY = 110, FirstRowY = 160;

uint32_t TabX(size_t tab)
{
    return 8 + 96 * static_cast<uint32_t>(tab) + 48;
}

std::u16string ProgramText(EFI_STRING_ID id, const char* language)
{
    const WideString text = GetProgramString(id, language);
    return text ? std::u16string{text.View()} : std::u16string{};
}

} // namespace

TEST_CASE("the arrows and a click select tabs, and a sub-form keeps its tab with the parent link first")
{
    EnterSetup();
    CHECK(ShownFormId == 10004);
    // The request that brought the setup up is served once the advanced mode is entered.
    CHECK(SetupEntryRequested == 0);
    Press(SCAN_RIGHT);
    CHECK(ShownFormId == TuningForm);
    Press(SCAN_RIGHT);
    REQUIRE(ShownFormId == AdvancedForm);

    // The second row of the Advanced page opens the storage form.
    Press(SCAN_DOWN);
    Press(u'\r');
    REQUIRE(ShownFormId == StorageForm);
    PAGE_NODE* first = FirstChild(FindFirstItemList(CurrentFormPage));
    REQUIRE(first);
    CHECK(first->lookupId == LookupParentLinkGroup);
    CHECK(MatchesReference("frontend/advanced_subform"));

    // Another tab, then the Advanced tab again: the sub-form is shown, not the tab's own page.
    Press(SCAN_LEFT);
    CHECK(ShownFormId == TuningForm);
    Press(SCAN_RIGHT);
    CHECK(ShownFormId == StorageForm);

    // The parent link, clicked, leads back; a click on a tab opens that tab's page.
    QuickClick(200, FirstRowY);
    CHECK(ShownFormId == AdvancedForm);
    QuickClick(TabX(5), TabY);
    CHECK(ShownFormId == BootForm);
    CHECK(LastTabItem == CurrentItem);
}

TEST_CASE("the help area shows the help of the focused row and follows the focus")
{
    EnterSetup();
    Press(SCAN_RIGHT);
    REQUIRE(ShownFormId == TuningForm);
    CHECK(FrameHelpText().starts_with(u"Power Saving and Performance"));
    const std::u16string first = FrameHelpText();
    Press(SCAN_DOWN);
    CHECK(!FrameHelpText().empty());
    CHECK(FrameHelpText() != first);
}

TEST_CASE("a text of \":--:\" is a separator line without a value")
{
    EnterSetup();
    Press(SCAN_RIGHT);
    Press(SCAN_RIGHT);
    Press(SCAN_DOWN);
    Press(u'\r');
    REQUIRE(ShownFormId == StorageForm);
    size_t separators = 0;
    ForEachNode(CurrentFormPage, [&](PAGE_NODE* node) {
        if (node->lookupId != LookupSeparatorLine)
            return;
        ++separators;
        CHECK(node->widgetType == WidgetShapeItem);
        CHECK(node->next == nullptr); // no value beside it
    });
    CHECK(separators == 1);
}

TEST_CASE("the hardware monitor asks one value a tick and shows them all on the twelfth")
{
    EnterSetup();
    // Two page ticks of 100 ms make one refresh.
    sim::RunFor(11 * 200);
    for (const EFI_STRING_ID id : {Str::MonitorProcessorFrequencyValue, Str::MonitorCoreVoltageValue,
                                   Str::MonitorMemoryCapacityValue, Str::Monitor3V3Value}) {
        CHECK(ProgramText(id, "en-US") != u"N/A");
        CHECK(ProgramText(id, "fr-FR") == ProgramText(id, "en-US"));
    }
    sim::RunFor(400);
    CHECK(MatchesReference("frontend/advanced_monitor"));
}

TEST_CASE("\"SIBoardItemControl\" byte 9 takes the brand mark out of the frame")
{
    std::vector<uint8_t> control(35, 0);
    control[9] = 1;
    SeedVariable(u"SIBoardItemControl", BoardItemControlGuid, control);
    EnterSetup();
    REQUIRE(AdvancedFrameRoot);
    CHECK(HideFramePicture == 1);
    CHECK(FindPageNode(AdvancedFrameRoot, LookupBrandMark) == nullptr);
    CHECK(FindPageNode(AdvancedFrameRoot, LookupFrameTitle) != nullptr);
}

TEST_CASE("a formatted text is set in every language, cut at its length, and a refusal is reported")
{
    EnterSetup();
    REQUIRE(ProgramHiiHandle);
    REQUIRE(SetHiiStringFormatted(ProgramHiiHandle, Str::Monitor12VValue, u"%d.%03d V", 12, 96) == EFI_SUCCESS);
    for (const char* language : {"en-US", "fr-FR", "ja-JP", "zh-cht"})
        CHECK(ProgramText(Str::Monitor12VValue, language) == u"12.096 V");

    const std::u16string longText(3000, u'x');
    REQUIRE(SetHiiStringFormatted(ProgramHiiHandle, Str::Monitor5VValue, u"%s", longText.c_str()) == EFI_SUCCESS);
    CHECK(ProgramText(Str::Monitor5VValue, "de-DE").size() == FormattedStringLength);

    // An id that the package does not have is refused by its first language, and that is the answer.
    CHECK(SetHiiStringFormatted(ProgramHiiHandle, 0xFFF0, u"%s", u"x") == EFI_NOT_FOUND);
    CHECK(SetHiiStringFormatted(reinterpret_cast<EFI_HII_HANDLE>(0x1234), Str::Monitor5VValue, u"x") == EFI_NOT_FOUND);
}

TEST_CASE("a memory-timing prompt takes the lookup of its variant")
{
    const struct {
        uint32_t lookup;
        uint8_t variant;
        uint32_t expected;
    } cases[] = {
        {0x1000B, 0, 0x10018}, {0x1000B, 3, 0x1001B}, {0x1000B, 4, 0x1001C}, {0x1000B, 255, 0x1001C},
        {0x10001, 0, 0x10013}, {0x10001, 2, 0x10015}, {0x10001, 9, 0x10017}, {0x10009, 1, 0x10009},
    };
    for (const auto& c : cases) {
        PAGE_NODE prompt{};
        prompt.lookupId = c.lookup;
        SetItemVariant(&prompt, c.variant);
        CHECK(prompt.lookupId == c.expected);
    }
}

namespace {

// The frame on a display that has only this mode, with the monitor filled and a sub-form open.
void CheckFrameAt(uint32_t width, uint32_t height, const std::string& picture)
{
    sim::SetDisplayModes({{width, height}});
    EnterSetup();
    REQUIRE(sim::Screen().width == width);
    REQUIRE(sim::Screen().height == height);
    Press(SCAN_RIGHT);
    Press(SCAN_RIGHT);
    Press(SCAN_DOWN);
    Press(u'\r');
    REQUIRE(ShownFormId == StorageForm);
    sim::RunFor(2'000);
    CHECK(MatchesReference(picture));
}

} // namespace

TEST_CASE("the frame scales to a display of 1024 x 600")
{
    CheckFrameAt(1024, 600, "frontend/advanced_1024x600");
}

TEST_CASE("the frame scales to a display of 1920 x 1080")
{
    CheckFrameAt(1920, 1080, "frontend/advanced_1920x1080");
}

TEST_CASE("the FAQ hint stands over the frame while the pointer is on its button")
{
    EnterSetup();
    PointAt(930, 748);
    sim::RunFor(300);
    CWidget* hint = NodeFrame(FaqPopupRoot);
    REQUIRE(hint);
    CHECK(hint->GetNextSibling() == nullptr); // in front of every page
    CHECK(MatchesReference("frontend/advanced_faq"));
    PointAt(400, 400);
    sim::RunFor(300);
    CHECK(hint->GetNextSibling() != nullptr);
}

TEST_CASE("a click while a tab's page slides in reaches the page that comes, not the one that fades out")
{
    EnterSetup();
    SelectTab(AdvancedForm);
    // Where the Advanced page's link to the storage form rests.
    Press(SCAN_DOWN);
    CFocusManager* focus = CSetupItemWidget::FocusManager();
    REQUIRE(focus);
    const CWidget* link = focus->FocusedWidget();
    REQUIRE(link);
    const uint32_t linkX = static_cast<uint32_t>(link->GetScreenX() + link->GetWidth() / 2);
    const uint32_t linkY = static_cast<uint32_t>(link->GetScreenY() + link->GetHeight() / 2);
    Press(SCAN_LEFT);
    REQUIRE(ShownFormId == TuningForm);

    // The Advanced tab by pointer, and at once a click where the link will rest, while the Tuning page fades there.
    PointAt(TabX(3), TabY);
    sim::RunFor(50);
    PointAt(TabX(3), TabY, POINTER_BUTTON_PRIMARY);
    sim::RunFor(20);
    PointAt(TabX(3), TabY);
    REQUIRE(sim::RunUntil([] { return ShownFormId == AdvancedForm; }, 200));
    PointAt(linkX, linkY);
    sim::RunFor(20);
    REQUIRE(TransitionIdle == 0);
    PointAt(linkX, linkY, POINTER_BUTTON_PRIMARY);
    sim::RunFor(20);
    PointAt(linkX, linkY);
    sim::RunFor(PageSlideMs);
    CHECK(ShownFormId == StorageForm);
    CHECK(TransitionIdle == 1);
}
