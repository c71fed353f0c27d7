// Form pages of the advanced frame when a driver's form set comes while setup runs: the model's records move, and
// the pages built before follow them, or are built again in place when their rows no longer match the records.
#include "engine/forms/question_values.h"
#include "engine/forms/setup_model.h"
#include "engine/post/post_state.h"
#include "engine/variables/variable_cache.h"
#include "frontend/control_binding.h"
#include "frontend/page_display.h"
#include "frontend/pages/advanced_frame.h"
#include "frontend/pages/frame_layout.h"
#include "frontend/widget_events.h"
#include "tests/firmware/hardware.h"
#include "tests/firmware/hii_database.h"
#include "tests/firmware/keyboard.h"
#include "tests/firmware/machine.h"
#include "tests/host/support/form_driver.h"
#include "tests/host/support/load_options.h"
#include "tests/host/support/setup_session.h"
#include "tests/host/support/test.h"
#include "toolkit/focus_manager.h"
#include "toolkit/widgets/page_container.h"
#include "toolkit/widgets/setup_item_widget.h"

#include <algorithm>
#include <string>
#include <vector>

using namespace fixture;

namespace {

constexpr EFI_FORM_ID TuningForm = 10009, AdvancedForm = 10010, StorageForm = 10021, BootForm = 10015;
constexpr EFI_FORM_ID DeviceForm = 0x5000;

// A device's form set: one form of a few numbers, published under a GUID of its own.
struct Device {
    sim::FormDriver driver;

    explicit Device(uint8_t instance) : driver(instance)
    {
        const EFI_GUID guid{0x6B1E2F3A, 0x4C5D, 0x4E6F, {0x8A, 0x9B, 0x0C, 0x1D, 0x2E, 0x3F, 0x4A, instance}};
        ifr::Builder forms;
        forms.FormSet(guid, 1).VarStore(1, 16, "DeviceStore").Form(DeviceForm, 1);
        for (uint16_t i = 0; i < 8; ++i)
            forms
                .Numeric({.prompt = 2, .id = static_cast<EFI_QUESTION_ID>(0x40 + i), .varStore = 1, .offset = 0}, 0, 9,
                         1)
                .End();
        forms.End().End();
        driver.buffer.assign(16, 0);
        driver.Publish(ifr::PackageList(guid, {forms.Package(), ifr::StringPackage("en-US", {u"Device", u"Level"})}));
        sim::RunFor(PageSlideMs);
    }
};

// The prompt of a row of the open page; null for the parent link.
PAGE_NODE* PromptOf(PAGE_NODE* group)
{
    PAGE_NODE* prompt = FindPageNode(group, LookupParentLinkButton) ? nullptr : FirstChild(group);
    while (prompt && !(prompt->HasItem() && prompt->item->classCode == ItemClass::ControlPrompt))
        prompt = prompt->next;
    return prompt;
}

std::vector<std::u16string> Prompts()
{
    std::vector<std::u16string> prompts;
    for (PAGE_NODE* group = FirstChild(FindFirstItemList(CurrentFormPage)); group; group = group->next) {
        if (PAGE_NODE* prompt = PromptOf(group))
            prompts.push_back(TextOf(prompt->item));
    }
    return prompts;
}

std::vector<PAGE_NODE*> RowsNamed(std::u16string_view text)
{
    std::vector<PAGE_NODE*> rows;
    for (PAGE_NODE* group = FirstChild(FindFirstItemList(CurrentFormPage)); group; group = group->next) {
        if (PAGE_NODE* prompt = PromptOf(group); prompt && TextOf(prompt->item) == text)
            rows.push_back(group);
    }
    return rows;
}

const CWidget* FocusedWidget()
{
    const CFocusManager* manager = CSetupItemWidget::FocusManager();
    return manager ? manager->FocusedWidget() : nullptr;
}

size_t CountOf(const std::vector<std::u16string>& texts, std::u16string_view text)
{
    return static_cast<size_t>(std::count(texts.begin(), texts.end(), text));
}

// Every group of the open page stands on a control of the page's record as the model holds it now, or on a copy
// of one; a record that moved away is freed memory, which the address checker stops at.
void CheckRowsOnTheModel()
{
    const auto* record = static_cast<const SETUP_PAGE_RECORD*>(CurrentFormPage->item->payload);
    REQUIRE(record);
    for (PAGE_NODE* group = FirstChild(FindFirstItemList(CurrentFormPage)); group; group = group->next) {
        const SETUP_CONTROL_RECORD* control = group->HasItem() ? group->item->Control() : nullptr;
        if (!control || group->item->origin != ItemOrigin::EngineControl)
            continue;
        bool found = false;
        for (uint32_t c = 0; c < record->controlCount && !found; ++c) {
            const auto& own =
                *reinterpret_cast<const SETUP_CONTROL_RECORD*>(SetupData.controlTable + record->controlOffsets[c]);
            found = &own == control || own.controlNumber == control->controlNumber;
        }
        CAPTURE(control->controlNumber);
        CHECK(found);
    }
}

bool Contains(const CWidget* root, const CWidget* widget)
{
    for (const CWidget* up = widget; up && root; up = up->GetParent()) {
        if (up == root)
            return true;
    }
    return false;
}

// The prompt of the row of the open page that holds the focus; empty when none does.
std::u16string FocusedPrompt()
{
    for (PAGE_NODE* group = FirstChild(FindFirstItemList(CurrentFormPage)); group; group = group->next) {
        PAGE_NODE* prompt = PromptOf(group);
        if (prompt && Contains(NodeFrame(group), FocusedWidget()))
            return TextOf(prompt->item);
    }
    return {};
}

} // namespace

TEST_CASE("the shown page whose list changed is built again in place when a form set comes, and keys still walk it")
{
    SeedVariable(u"Timeout", EFI_GLOBAL_VARIABLE, {0xFF, 0xFF});
    for (const uint16_t number : {1, 2, 3})
        AddBootOption(number);
    PowerOnIntoSetup();
    SelectTab(BootForm);
    REQUIRE(CountOf(Prompts(), u"Boot Option #3") == 1);
    PAGE_NODE* shown = CurrentFormPage;
    Press(SCAN_DOWN);
    const std::u16string focused = FocusedPrompt();
    REQUIRE(!focused.empty());

    // The list shrinks under the open page, then a device's form set comes: the page's groups no longer stand for
    // its controls, and it is made again from the moved records, the frame's node staying where it is.
    const uint16_t two = 2;
    StoreControlValue(BootOptionCountVariable, 0, sizeof(two), &two);
    const Device device{1};
    CHECK(sim::LogContains("built again over the changed model"));
    REQUIRE(ShownPage == AdvancedFrameRoot);
    CHECK(CurrentFormPage == shown);
    CHECK(ShownFormId == BootForm);
    const auto prompts = Prompts();
    CHECK(CountOf(prompts, u"Boot Option #1") == 1);
    CHECK(CountOf(prompts, u"Boot Option #2") == 1);
    CHECK(CountOf(prompts, u"Boot Option #3") == 0);
    CheckRowsOnTheModel();
    // The focus stays on the row it was on, made again, and the keys walk on from there.
    CHECK(FocusedPrompt() == focused);
    Press(SCAN_DOWN);
    CHECK(!FocusedPrompt().empty());
    CHECK(FocusedPrompt() != focused);

    // Another tab and back: the page opens as it is now.
    Press(SCAN_LEFT);
    Press(SCAN_RIGHT);
    REQUIRE(ShownFormId == BootForm);
    CHECK(Prompts() == prompts);

    // Once more while the tree map covers the frame: the list grows back, the page is made again out of sight, and
    // Esc comes back to it with the focus on a row.
    Press(SCAN_F3);
    REQUIRE(ShownPage != AdvancedFrameRoot);
    const uint16_t three = 3;
    StoreControlValue(BootOptionCountVariable, 0, sizeof(three), &three);
    const Device other{2};
    Press(SCAN_ESC);
    REQUIRE(ShownPage == AdvancedFrameRoot);
    CHECK(ShownFormId == BootForm);
    CHECK(CountOf(Prompts(), u"Boot Option #3") == 1);
    CheckRowsOnTheModel();
    CHECK(!FocusedPrompt().empty());
}

TEST_CASE("pages built before a form set comes follow the moved records: a sub-form, its parent link and the list")
{
    EnterSetup();
    SelectTab(AdvancedForm);
    const auto before = Prompts();
    // The list of the devices' pages was made when the page opened: none yet.
    CHECK(CountOf(before, u"Device") == 0);
    Press(SCAN_DOWN);
    Press(u'\r');
    REQUIRE(ShownFormId == StorageForm);
    const auto storage = Prompts();

    // Two devices come one after the other while the sub-form is shown: it keeps its rows on the moved records,
    // and its parent link still leads back.
    const Device first{1};
    const Device second{2};
    REQUIRE(ShownFormId == StorageForm);
    CHECK(Prompts() == storage);
    CheckRowsOnTheModel();
    Press(SCAN_ESC);
    REQUIRE(ShownFormId == AdvancedForm);
    CheckRowsOnTheModel();

    // The Advanced page lists both devices now, after the rows that were there, and each link opens its page.
    const auto after = Prompts();
    CHECK(CountOf(after, u"Device") == 2);
    CHECK(after.size() == before.size() + 2);
    for (size_t device = 0; device < 2; ++device) {
        const auto links = RowsNamed(u"Device");
        REQUIRE(links.size() == 2);
        PAGE_NODE* link = links[device];
        const uint16_t target = link->item->Control()->destinationPageId;
        REQUIRE(target < SetupData.pages.size());
        CHECK(SetupData.pages[target]->formId == DeviceForm);
        CHECK(SetupData.pages[target]->handle == (device == 0 ? first.driver.hii : second.driver.hii));
        SelectFormPage(target);
        sim::RunFor(PageSlideMs);
        CHECK(ShownFormId == DeviceForm);
        CHECK(CountOf(Prompts(), u"Level") == 8);
        Press(SCAN_ESC);
        REQUIRE(ShownFormId == AdvancedForm);
    }

    // The Tuning page was built ahead, before the devices came: the values in force beside its rows name the rows'
    // controls as the model holds them now, and go on being read.
    Press(SCAN_LEFT);
    REQUIRE(ShownFormId == TuningForm);
    size_t readouts = 0;
    for (PAGE_NODE* group = FirstChild(FindFirstItemList(CurrentFormPage)); group; group = group->next) {
        for (PAGE_NODE* child = FirstChild(group); child; child = child->next) {
            if (!child->HasItem() || child->item->classCode != ItemClass::TuningReadout)
                continue;
            CHECK(child->item->Readout()->control == group->item->Control());
            ++readouts;
        }
    }
    CHECK(readouts > 0);
    CheckRowsOnTheModel();
    sim::RunFor(1'000);
    CHECK(ShownFormId == TuningForm);
}

TEST_CASE("a page built again while it slides in ends its slide and shows its rows, the focus on one of them")
{
    SeedVariable(u"Timeout", EFI_GLOBAL_VARIABLE, {0xFF, 0xFF});
    for (const uint16_t number : {1, 2, 3})
        AddBootOption(number);
    PowerOnIntoSetup();
    SelectTab(BootForm);
    Press(SCAN_LEFT);
    REQUIRE(ShownFormId != BootForm);
    sim::Tap(SCAN_RIGHT);
    REQUIRE(sim::RunUntil([] { return ShownFormId == BootForm; }, 2'000));
    const auto* container = static_cast<const CPageContainer*>(CurrentFormPage->widget);
    REQUIRE(container);
    REQUIRE(container->IsInTransition());

    const uint16_t two = 2;
    StoreControlValue(BootOptionCountVariable, 0, sizeof(two), &two);
    const Device device{1};
    CHECK(sim::LogContains("built again over the changed model"));
    REQUIRE(ShownFormId == BootForm);
    CHECK(CountOf(Prompts(), u"Boot Option #3") == 0);
    size_t withoutWidget = 0;
    for (PAGE_NODE* group = FirstChild(FindFirstItemList(CurrentFormPage)); group; group = group->next)
        withoutWidget += NodeFrame(group) == nullptr;
    CHECK(withoutWidget == 0);
    const std::u16string focused = FocusedPrompt();
    CHECK(!focused.empty());
    Press(SCAN_DOWN);
    CHECK(!FocusedPrompt().empty());
    CHECK(FocusedPrompt() != focused);
}

TEST_CASE("a page opened again names its list entries with the texts it added before, and the packages stay as large")
{
    for (const uint16_t number : {1, 2, 3})
        AddBootOption(number);
    PowerOnIntoSetup();
    const auto texts = [] {
        size_t count = 0;
        for (const sim::PackageList* list : sim::PackageLists()) {
            for (const sim::StringPackage& strings : list->strings)
                count += strings.texts.size();
        }
        return count;
    };
    const auto bootPrompts = [] {
        SelectTab(BootForm);
        return Prompts();
    };
    const auto shownBoot = bootPrompts();
    REQUIRE(CountOf(shownBoot, u"Boot Option #3") == 1);
    const size_t before = texts();
    for (int round = 0; round < 3; ++round) {
        SelectTab(AdvancedForm);
        SelectTab(BootForm);
    }
    CHECK(texts() == before);
    CHECK(Prompts() == shownBoot);
}
