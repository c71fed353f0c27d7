/*
 * Checks how BuildSetupModel turns HII package lists into pages and controls. The tests publish a
 * form set, build the model and follow a page's control offsets into the shared control table to
 * see what was made of each question. They cover the board's static form sets, added ones,
 * defaults and flags, links, broken IFR and the limits set by SendForm. Two tests repeat the build
 * with a different allocation failing each time. Control pointers hold only until the table moves
 * or is rebuilt, so they are fetched anew after each build.
 */
#include "tests/host/forms/forms_fixture.h"

#include "common/variables.h"
#include "engine/forms/callbacks.h"
#include "engine/forms/ifr_fields.h"
#include "engine/forms/option_list.h"
#include "engine/variables/variable_cache.h"
#include "tests/firmware/memory.h"
#include "tests/firmware/nvram.h"

using namespace forms_test;
using ifr::Builder;

namespace {

// Stands in the body of a GUID op whose scope marks the enclosed question as kept in bits.
constexpr EFI_GUID BitFieldGuid = "82DDD68B-9163-4187-9B27-20A8FD60A71D"_guid;

// Demands that the variable exists and has 8 bytes, so a build that adds nothing must still have
// stored a 0.
uint64_t StoredDynamicPageCount()
{
    const auto* variable = sim::FindVariable(u"DynamicPageCount", DynamicPageCountGuid);
    REQUIRE(variable);
    CHECK(variable->data.size() == 8);
    uint64_t count = 0;
    std::memcpy(&count, variable->data.data(), sizeof(count));
    return count;
}

// Keeps the order of the page's offsets, which lets a test look at the record right behind a
// question. The pointers lead into the control table and end with it.
std::vector<const SETUP_CONTROL_RECORD*> ControlsOf(size_t pageIndex)
{
    std::vector<const SETUP_CONTROL_RECORD*> controls;
    const auto* page = SetupData.pages[pageIndex];
    for (uint32_t i = 0; i < page->controlCount; ++i)
        controls.push_back(&SetupData.ControlAt(page->controlOffsets[i]));
    return controls;
}

// Builds the model once with each allocation failing in turn, the first, the second and so on, until a build meets no
// failure; `look` sees each build's status and whether an allocation failed in it.
template <typename Look>
void BuildWithEachAllocationFailing(Look look)
{
    // Has no upper limit of its own: once the chosen allocation lies beyond what a build needs,
    // nothing fails and the loop ends. A build with n allocations is thus run n + 1 times,
    // provided that failures do not change the count.
    for (size_t failing = 0;; ++failing) {
        // The count keeps running over all rounds, so only a change during this build tells that a
        // failure was met.
        const size_t failedBefore = sim::FailedAllocationCount();
        sim::FailAllocations(failing);
        const EFI_STATUS status = BuildSetupModel();
        // Switched off before look runs, since the checks and the test framework allocate memory
        // too.
        sim::StopFailingAllocations();
        const bool failed = sim::FailedAllocationCount() != failedBefore;
        INFO("allocation " << failing << " failing: " << status);
        // Called before the return, so the last, undisturbed build is checked as well.
        look(status, failed);
        if (!failed)
            return;
    }
}

} // namespace

TEST_CASE("the board's unchanged form sets come from the static data, and nothing is counted as added")
{
    REQUIRE(sim::StartDriver() == EFI_SUCCESS);
    // Taken before the build, when the table holds only the static pages.
    const size_t staticPages = SetupData.pages.size();
    REQUIRE(BuildSetupModel() == EFI_SUCCESS);
    CHECK(SetupData.pages.size() == staticPages);
    CHECK(std::ranges::count_if(SetupData.pages, IsLivePage) > 1);
    CHECK(StoredDynamicPageCount() == 0);

    FreeSetupModel();
    // Freeing goes back to the static pages, and the build's handles go with it: page 1 has none
    // again.
    CHECK(SetupData.pages.size() == staticPages);
    CHECK(SetupData.pages[1]->handle == nullptr);
}

TEST_CASE("freeing the model with no memory to spare gives back the static pages, not the freed ones")
{
    REQUIRE(sim::StartDriver() == EFI_SUCCESS);
    // Copies the pointers and not just their number, because after the free the table must name
    // the very same records.
    const std::vector<SETUP_PAGE_RECORD*> statics(SetupData.pages.begin(), SetupData.pages.end());
    REQUIRE(BuildSetupModel() == EFI_SUCCESS);
    // From the first allocation on, all of them fail, so FreeSetupModel has to restore the table
    // without any new memory.
    sim::FailAllocations(0, SIZE_MAX);
    FreeSetupModel();
    sim::StopFailingAllocations();
    CHECK(std::vector<SETUP_PAGE_RECORD*>(SetupData.pages.begin(), SetupData.pages.end()) == statics);
    // The restored table must also serve for another build.
    REQUIRE(BuildSetupModel() == EFI_SUCCESS);
    CHECK(std::ranges::count_if(SetupData.pages, IsLivePage) > 1);
}

TEST_CASE("an added form set becomes a dynamic top-level page with its title, and another class is skipped")
{
    Fixture fixture;
    REQUIRE(fixture.page != 0);
    const auto& page = *SetupData.pages[fixture.page];
    CHECK(page.title == FormSetTitle);
    CHECK((page.flags & (PageTopLevel | PageDynamic)) == (PageTopLevel | PageDynamic));
    CHECK(page.parentPageId == DynamicParentPageId);
    CHECK(StoredDynamicPageCount() == 1);
    CHECK(fixture.Control(ChoiceA)->type == ControlType::OneOf);
    // NumberB has no default op, so there are no default bytes to hold.
    CHECK(fixture.Control(NumberB)->defaultSize == 0);

    sim::FormDriver other{2};
    Builder credential;
    credential.FormSet("11112222-3333-4444-5555-666677778888"_guid, 1, 0, UserCredentialFormSetGuid)
        .Form(1, 2)
        .Text(3)
        .End()
        .End();
    // Uses the same package list GUID as the first driver, so the two lists can be told apart here
    // only by their handles.
    other.Publish(ifr::PackageList(TestFormSet, {credential.Package(), ifr::StringPackage("en-US", Texts)}));
    REQUIRE(BuildSetupModel() == EFI_SUCCESS);
    CHECK(Fixture::FindPage(other.hii) == 0);
    // The second build counts afresh: the form set of the fixture is counted once more, giving 1
    // and not 2.
    CHECK(StoredDynamicPageCount() == 1);
}

TEST_CASE("questions get their defaults, flags and checks from their scopes")
{
    Builder forms;
    forms.CheckBox({.prompt = 3, .id = 0x20, .varStore = 1, .offset = 4}, 0x03).End();
    // The two bits of 0x14 come back below as ControlInteractive and ControlResetRequired.
    forms.Numeric({.prompt = 3, .id = 0x21, .varStore = 1, .offset = 5, .flags = 0x14}, 0, 9, 1)
        .Default(1, EFI_IFR_TYPE_NUM_SIZE_8, 7)
        .Default(0x20, EFI_IFR_TYPE_NUM_SIZE_8, 5)
        .InconsistentIf(11)
        .Op(EFI_IFR_FALSE_OP)
        .End()
        .End();
    // A locked op inside a question's scope locks that question.
    forms.Numeric({.prompt = 3, .id = 0x25, .varStore = 1, .offset = 7}, 0, 9, 1).Op(EFI_IFR_LOCKED_OP).End();
    // No question is open here, so the op locks what follows: 0x22 must be read-only, while 0x21,
    // declared earlier, stays writable.
    forms.Op(EFI_IFR_LOCKED_OP);
    forms.CheckBox({.prompt = 3, .id = 0x22, .varStore = 1, .offset = 6}).End();
    // A question kept in bits of its variable has no control: its bytes are not its own.
    forms.Op(EFI_IFR_GUID_OP, ifr::Body{}.Guid(BitFieldGuid), true)
        .CheckBox({.prompt = 3, .id = 0x23, .varStore = 1, .offset = 9})
        .End()
        .End();
    // Without a varstore a question keeps a value of its own, which is never stored.
    forms.Numeric({.prompt = 3, .id = 0x24}, 0, 9, 1).End();
    Fixture fixture{StandardForms(forms)};

    const auto* both = fixture.Control(0x20);
    REQUIRE(both);
    CHECK(both->StandardDefault()[0] == 1);
    CHECK(both->ManufacturingDefault()[0] == 1);

    const auto* numeric = fixture.Control(0x21);
    REQUIRE(numeric);
    // 5 was given under default id 0x20. The 7 under id 1 shows in neither of the two defaults,
    // but both ids count as default stores.
    CHECK(numeric->ManufacturingDefault()[0] == 5);
    CHECK(numeric->StandardDefault()[0] == 0); // default id 1 fills only its default-store entry
    CHECK(numeric->defaultStoreCount == 2);
    CHECK((numeric->flags & (ControlInteractive | ControlResetRequired)) ==
          (ControlInteractive | ControlResetRequired));
    const auto controls = ControlsOf(fixture.page);
    const auto at = std::ranges::find(controls, numeric);
    // Guards at[1] below; it also fails if the question itself was not found or was the last
    // control.
    REQUIRE(at + 1 != controls.end());
    // The inconsistent-if becomes a record of its own right behind its question. It has a
    // condition but no question op, so Fixture::Control does not mistake it for the question.
    CHECK(at[1]->type == ControlType::InconsistentIf);
    CHECK(!at[1]->questionOp);
    CHECK(IsOp(at[1]->conditionOp, EFI_IFR_INCONSISTENT_IF_OP));

    CHECK((numeric->flags & ControlReadOnly) == 0);
    CHECK((fixture.Control(0x22)->flags & ControlReadOnly) != 0);
    CHECK(!fixture.Control(0x23));
    REQUIRE(fixture.Control(0x25));
    CHECK((fixture.Control(0x25)->flags & ControlReadOnly) != 0);

    const auto* own = fixture.Control(0x24);
    REQUIRE(own);
    // Even without a varstore the question gets a variable record, so reading and setting it work
    // as for other questions.
    CHECK(own->variableId != 0);
    CHECK((VariableRecord(own->variableId)->flags & VariableReadOnly) != 0);
    // Starts at 0xFF so that the 0 checked below must have been written by the read.
    uint8_t start = 0xFF;
    CHECK(GetControlValue(own->variableId, 0, 1, &start) == EFI_SUCCESS);
    CHECK(start == 0);
    const uint8_t five = 5;
    // Empties the record of earlier writes, so that an entry found at the end could only stem from
    // setting this value.
    sim::VariableWrites().clear();
    CHECK(SetControlValue(own->variableId, 0, 1, &five) == EFI_SUCCESS);
    uint8_t read = 0;
    CHECK(GetControlValue(own->variableId, 0, 1, &read) == EFI_SUCCESS);
    CHECK(read == 5);
    CHECK(sim::VariableWrites().empty());
}

TEST_CASE("a build with one allocation failing leaves every check box it keeps with its defaults")
{
    Builder forms;
    forms.CheckBox({.prompt = 3, .id = 0x20, .varStore = 1, .offset = 4}, 0x03).End();
    REQUIRE(sim::StartDriver() == EFI_SUCCESS);
    sim::FormDriver driver;
    driver.buffer.assign(16, 0);
    driver.Publish(PackageListOf(StandardForms(forms)));
    BuildWithEachAllocationFailing([&](EFI_STATUS status, bool failed) {
        // A failed allocation may be survived or reported, but a build that met none has to
        // succeed.
        CHECK((status == EFI_SUCCESS || (failed && status == EFI_OUT_OF_RESOURCES)));
        // Only a build that succeeded is looked into.
        const size_t page = status == EFI_SUCCESS ? Fixture::FindPage(driver.hii) : 0;
        // Index 0 means that the form set is not in the model, and then there is nothing to check;
        // losing it under a failure is allowed.
        for (uint32_t i = 0; page != 0 && i < SetupData.pages[page]->controlCount; ++i) {
            const auto& control = SetupData.ControlAt(SetupData.pages[page]->controlOffsets[i]);
            if (control.questionId != 0x20 || !control.questionOp)
                continue;
            // Required first, because the two checks below read one byte of default data.
            REQUIRE(control.defaultSize == 1);
            CHECK(control.StandardDefault()[0] == 1);
            CHECK(control.ManufacturingDefault()[0] == 1);
        }
    });
    FreeSetupModel();
}

// Callbacks run over the model even when it could not be built, as before a boot that extends the password variable.
TEST_CASE("a build with one allocation failing leaves tables that callbacks can walk")
{
    REQUIRE(sim::StartDriver() == EFI_SUCCESS);
    REQUIRE(BuildSetupModel() == EFI_SUCCESS);
    // Text enough for the control table to move as the form set is parsed.
    const size_t texts = (Model.controls.Capacity() - Model.controls.size()) / sizeof(SETUP_CONTROL_RECORD) + 1;
    Builder forms;
    // The callback walk is expected to reach this question, and its calls are what the test
    // counts.
    forms.Numeric({.prompt = 13, .id = 0x26, .varStore = 1, .offset = 8, .flags = 0x04}, 0, 9, 1).End();
    for (size_t i = 0; i < texts; ++i)
        forms.Text(3);
    sim::FormDriver driver;
    driver.buffer.assign(16, 0);
    driver.Publish(PackageListOf(StandardForms(forms)));
    BuildWithEachAllocationFailing([&](EFI_STATUS, bool failed) {
        // Drops the calls made during the build, so that only those of this walk are counted.
        driver.calls.clear();
        InvokeAllCallbacks(RequestFormOpen);
        // A form set whose parse ran out of memory keeps what was parsed, or nothing.
        const auto calls = std::ranges::count(driver.calls, EFI_QUESTION_ID{0x26}, &sim::CallbackCall::question);
        // A second call would mean that the question stands twice in the tables. No call at all is
        // accepted only if an allocation failed.
        CHECK((calls == 1 || (failed && calls == 0)));
    });
    FreeSetupModel();
}

TEST_CASE("links find their pages: a sub-form under the form that refers to it, no form as none")
{
    Builder forms;
    // Three kinds of target: form 2, which is declared only later, so the link cannot be settled
    // when the op is first met; form 0, which leads to the page itself; and 77, which no form has.
    forms.Ref({.prompt = 3, .id = 0x30}, 2).Ref({.prompt = 3, .id = 0x31}, 0).Ref({.prompt = 3, .id = 0x32}, 77);
    // The first End closes form 1, which is opened by the builder below. This is why StandardForms
    // is not used here: it would add an End too many.
    forms.End().Form(2, 2).Text(3).End().Form(3, 2).Ref({.prompt = 3, .id = 0x33}, 1).End();
    ifr::Builder whole;
    whole.FormSet(TestFormSet, FormSetTitle).VarStore(1, 16, "TestStore").Form(1, 2).Append(forms).End();
    Fixture fixture{whole};
    const auto* sub = fixture.Control(0x30);
    REQUIRE(sub);
    REQUIRE(sub->destinationPageId != NoPage);
    CHECK(SetupData.pages[sub->destinationPageId]->formId == 2);
    // Form 3 links to form 1, but the parent of form 2 is decided by form 1, which refers to it.
    CHECK(SetupData.pages[sub->destinationPageId]->parentPageId == fixture.page);
    CHECK(fixture.Control(0x31)->destinationPageId == fixture.page);
    CHECK(fixture.Control(0x32)->destinationPageId == NoPage);
}

TEST_CASE("broken IFR ends its form set and nothing else")
{
    // Each tail is put behind an opened form set and form, and no End follows, so both scopes are
    // also left unclosed.
    const std::vector<std::vector<uint8_t>> broken = {
        // An op of length 0 inside a form.
        {0x0E, 0xA7, 0x01, 0x00},
        // A form set op cut to 23 bytes: no class GUID.
        std::vector<uint8_t>(23, 0),
        // A REF of 13 bytes and a short action.
        {0x0F, 13, 3, 0, 0, 0, 0x40, 0, 0, 0, 0, 0, 0, 0x0C, 5, 3, 0, 0},
    };
    Builder head;
    head.FormSet(TestFormSet, FormSetTitle).Form(1, 2);
    for (const auto& tail : broken) {
        std::vector<uint8_t> ops = head.Ops();
        ops.insert(ops.end(), tail.begin(), tail.end());
        std::vector<uint8_t> package(4);
        // The length in a package header includes the 4 bytes of the header itself.
        const EFI_HII_PACKAGE_HEADER header{static_cast<uint32_t>(4 + ops.size()), EFI_HII_PACKAGE_FORMS};
        std::memcpy(package.data(), &header, 4);
        package.insert(package.end(), ops.begin(), ops.end());
        REQUIRE(sim::StartDriver() == EFI_SUCCESS);
        // The tail's position in the list gives each round a driver number of its own: 3, 4 and 5.
        sim::FormDriver driver{static_cast<uint8_t>(3 + (&tail - broken.data()))};
        driver.Publish(ifr::PackageList(TestFormSet, {package, ifr::StringPackage("en-US", Texts)}));
        CHECK(BuildSetupModel() == EFI_SUCCESS);
        for (const auto* page : SetupData.pages) {
            for (uint32_t i = 0; IsLivePage(page) && i < page->controlCount; ++i) {
                const auto& control = SetupData.ControlAt(page->controlOffsets[i]);
                // A control that survives from the broken form set must still belong to a
                // variable.
                CHECK((control.handle != driver.hii || control.variableId != 0));
                OptionList options;
                // The result does not matter; the call only has to cope with whatever controls
                // were kept.
                GetOptionList(control, options);
            }
        }
        driver.Remove();
    }
}

TEST_CASE("under SendForm only the given package lists are taken, and the named form set opens without a link")
{
    REQUIRE(sim::StartDriver() == EFI_SUCCESS);
    sim::FormDriver driver;
    driver.Publish(PackageListOf(StandardForms()));
    // The handle list and the form set must be in place before the build, which reads them to
    // choose what to take.
    REQUIRE(SendFormHandles.Append(driver.hii));
    SendFormFormSet = TestFormSet;
    REQUIRE(BuildSetupModel() == EFI_SUCCESS);
    // The search starts behind page 0, as does the count below.
    const auto first = std::find_if(SetupData.pages.begin() + 1, SetupData.pages.end(),
                                    [&](const auto* each) { return each->handle == driver.hii; });
    REQUIRE(first != SetupData.pages.end());
    // The same forms give a top-level dynamic page in a normal build; here the page must have
    // neither flag.
    CHECK(((*first)->flags & (PageTopLevel | PageDynamic)) == 0);
    // No live page behind page 0 may come from another package list, which leaves out the board's
    // own form sets too.
    CHECK(std::count_if(SetupData.pages.begin() + 1, SetupData.pages.end(),
                        [&](const auto* each) { return IsLivePage(each) && each->handle != driver.hii; }) == 0);
}
