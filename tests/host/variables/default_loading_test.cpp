#include "common/variables.h"
#include "engine/exit_messages.h"
#include "engine/forms/callbacks.h"
#include "engine/variables/defaults.h"
#include "tests/firmware/memory.h"
#include "tests/firmware/nvram.h"
#include "tests/host/forms/forms_fixture.h"
#include "tests/host/support/load_options.h"
#include "tests/host/variables/nvar_image.h"

namespace {

using namespace forms_test;
using ByteList = std::vector<uint8_t>;

constexpr EFI_QUESTION_ID Plain = 0x10;       // one byte at 0, standard default 2
constexpr EFI_QUESTION_ID Undefaulted = 0x11; // two bytes at 2, no default
constexpr EFI_QUESTION_ID Asking = 0x12;      // a check box at 4 whose driver is asked first, default on

ifr::Builder DefaultedForms()
{
    ifr::Builder forms;
    forms.FormSet(TestFormSet, FormSetTitle).VarStore(1, 16, "TestStore").Form(1, 2);
    forms.OneOf({.prompt = 3, .id = Plain, .varStore = 1, .offset = 0})
        .Option(14, 0, EFI_IFR_TYPE_NUM_SIZE_8, 1)
        .Option(15, 0x10, EFI_IFR_TYPE_NUM_SIZE_8, 2)
        .End();
    forms.Numeric({.prompt = 13, .id = Undefaulted, .varStore = 1, .offset = 2}, 0, 1000, 1, 1).End();
    forms.CheckBox({.prompt = 3, .id = Asking, .varStore = 1, .offset = 4, .flags = 0x04}, 0x01).End();
    forms.End().End();
    return forms;
}

struct Defaulted : Fixture {
    uint32_t variable;

    Defaulted() : Fixture{DefaultedForms()}, variable{Control(Plain)->variableId}
    {
        driver.buffer = {1, 0, 7, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
        REQUIRE(ReloadCachedVariable(variable) == EFI_SUCCESS);
    }

    static ByteList Of(const VARIABLE_CACHE& table, uint32_t id)
    {
        const auto& value = table.entries[id].value;
        return {value.begin(), value.end()};
    }

    // Answers the driver gives when it is asked to set a default itself.
    void AnswerDefaults(EFI_STATUS status)
    {
        driver.answer = [status](sim::CallbackCall& call, EFI_IFR_TYPE_VALUE*, EFI_BROWSER_ACTION_REQUEST*) {
            return call.action == EFI_BROWSER_ACTION_DEFAULT_STANDARD ? status : EFI_SUCCESS;
        };
    }
};

} // namespace

TEST_CASE("the default tables hold the stored values with the control defaults laid over them")
{
    Defaulted fixture;
    CHECK(LoadDefaultVariables() == EFI_SUCCESS);
    const ByteList standard = Defaulted::Of(*StandardDefaults, fixture.variable);
    REQUIRE(standard.size() == 16);
    CHECK(standard[0] == 2);
    CHECK((standard[2] == 7 && standard[3] == 0));
    CHECK(standard[4] == 1);
    CHECK(Defaulted::Of(*VariableCache, fixture.variable)[0] == 1);
}

TEST_CASE("a defaults image lays its values over the control defaults and keeps the passwords")
{
    Defaulted fixture;
    const auto& store = *SetupData.variables[fixture.variable];
    const std::u16string name{ViewOf(store.name, std::size(store.name))};
    ByteList passwords(81, 0xAA);
    fixture::SeedVariable(u"TyvUxeSetup", SetupData.variables[PasswordVariable]->guid, ByteList(81, 0x11));
    const auto image = NvarImageWriter{}
                           .Add({name, store.guid, {3, 0, 9, 0, 0}})
                           .Add({u"TyvUxeSetup", SetupData.variables[PasswordVariable]->guid, passwords})
                           .Image();
    sim::Variables().push_back({u"StdDefaults", DefaultsImageGuid, StoredRuntimeVariable, image});

    CHECK(LoadDefaultVariables() == EFI_SUCCESS);
    const ByteList standard = Defaulted::Of(*StandardDefaults, fixture.variable);
    CHECK(ByteList(standard.begin(), standard.begin() + 5) == ByteList{3, 0, 9, 0, 0});
    CHECK(standard.size() == 16);
    ByteList expected(81, 0x11);
    expected[80] = 0xAA;
    CHECK(Defaulted::Of(*StandardDefaults, PasswordVariable) == expected);
    const ByteList manufacturing = Defaulted::Of(*ManufacturingDefaults, PasswordVariable);
    CHECK(ByteList(manufacturing.begin(), manufacturing.begin() + 80) == ByteList(80, 0x11));

    // Loading them gives the question the image's value and leaves the passwords and the language alone.
    ReloadCachedVariable(PasswordVariable);
    const ByteList language = Defaulted::Of(*VariableCache, LanguageVariable);
    LoadDefaults(StandardDefaults.get(), nullptr);
    CHECK(Defaulted::Of(*VariableCache, fixture.variable)[0] == 3);
    const ByteList passwordsNow = Defaulted::Of(*VariableCache, PasswordVariable);
    CHECK(ByteList(passwordsNow.begin(), passwordsNow.begin() + 80) == ByteList(80, 0x11));
    CHECK(Defaulted::Of(*VariableCache, LanguageVariable) == language);
}

// Only a driver that succeeded has set the value itself; one that failed or did not handle it leaves it to the table.
static void CheckLoadingWhenTheDriverAnswers(EFI_STATUS answer)
{
    Defaulted fixture;
    REQUIRE(LoadDefaultVariables() == EFI_SUCCESS);
    fixture.AnswerDefaults(answer);
    ResetRequired = false;
    const ByteList language = Defaulted::Of(*VariableCache, LanguageVariable);
    LoadDefaults(StandardDefaults.get(), nullptr);
    const ByteList working = Defaulted::Of(*VariableCache, fixture.variable);
    CHECK(working[0] == 2);
    CHECK(working[2] == 7);
    CHECK(working[4] == (answer == EFI_SUCCESS ? 0 : 1));
    CHECK(ResetRequired);
    CHECK(Defaulted::Of(*VariableCache, LanguageVariable) == language);
    // Loading changes the cache only; saving writes it.
    CHECK(fixture.driver.buffer[0] == 1);
}

TEST_CASE("loading defaults copies the table into the working values")
{
    CheckLoadingWhenTheDriverAnswers(EFI_UNSUPPORTED);
}

TEST_CASE("loading defaults skips a question whose driver set the default itself")
{
    CheckLoadingWhenTheDriverAnswers(EFI_SUCCESS);
}

TEST_CASE("loading defaults takes the table's value when the driver fails to set it")
{
    CheckLoadingWhenTheDriverAnswers(EFI_DEVICE_ERROR);
}

TEST_CASE("a confirmation that nobody can give leaves every value as it was")
{
    Defaulted fixture;
    REQUIRE(LoadDefaultVariables() == EFI_SUCCESS);
    const EXIT_CONFIRM_MESSAGE row{0, 37, 0, UINT64_MAX, 39, 0, 0};
    ResetRequired = false;
    LoadDefaults(StandardDefaults.get(), &row);
    CHECK(Defaulted::Of(*VariableCache, fixture.variable)[0] == 1);
    CHECK(!ResetRequired);
}

TEST_CASE("a password variable of the older layout is extended by its last byte before a boot")
{
    const EFI_GUID vendor = "C811FA38-42C8-4579-A9BB-60E94EDDFB34"_guid;
    sim::StartBoard();
    fixture::SeedVariable(u"TyvUxeSetup", vendor, ByteList(80, 0x33));
    Defaulted fixture;
    CHECK(ExtendPasswordVariable() == EFI_SUCCESS);
    ByteList expected(80, 0x33);
    expected.push_back(0);
    CHECK(sim::FindVariable(u"TyvUxeSetup", vendor)->data == expected);
    CHECK(Defaulted::Of(*VariableCache, PasswordVariable) == expected);
    CHECK(Defaulted::Of(*StandardDefaults, PasswordVariable) == expected);

    // A whole variable stays as it is.
    const size_t writes = sim::VariableWrites().size();
    CHECK(ExtendPasswordVariable() == EFI_SUCCESS);
    CHECK(std::ranges::count(std::span{sim::VariableWrites()}.subspan(writes), u"TyvUxeSetup") == 0);
}

TEST_CASE("a password variable is extended, or left as it was, whichever allocation fails")
{
    const EFI_GUID vendor = "C811FA38-42C8-4579-A9BB-60E94EDDFB34"_guid;
    sim::StartBoard();
    const ByteList old(80, 0x33);
    fixture::SeedVariable(u"TyvUxeSetup", vendor, old);
    Defaulted fixture;
    // The failures begin once the forms are parsed and opened, which is where the extension's own work starts.
    size_t before = sim::AllocationCount();
    REQUIRE(BuildSetupModel() == EFI_SUCCESS);
    InvokeAllCallbacks(RequestFormOpen);
    const size_t parsing = sim::AllocationCount() - before;
    before = sim::AllocationCount();
    REQUIRE(ExtendPasswordVariable() == EFI_SUCCESS);
    const size_t allocations = sim::AllocationCount() - before;
    REQUIRE(allocations > parsing);
    for (size_t skip = parsing; skip < allocations; ++skip) {
        CAPTURE(skip);
        sim::FindVariable(u"TyvUxeSetup", vendor)->data = old;
        // As before the first build of the default tables.
        StandardDefaults.reset();
        ManufacturingDefaults.reset();
        REQUIRE(LoadVariableCache() == EFI_SUCCESS);
        sim::FailAllocations(skip);
        ExtendPasswordVariable();
        sim::StopFailingAllocations();
        REQUIRE(sim::FindVariable(u"TyvUxeSetup", vendor));
        const ByteList& now = sim::FindVariable(u"TyvUxeSetup", vendor)->data;
        CHECK((now.size() == 80 || now.size() == 81));
        CHECK(std::equal(old.begin(), old.end(), now.begin()));
    }
}
