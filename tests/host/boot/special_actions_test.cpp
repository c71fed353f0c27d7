// Setup controls that act when chosen: the kind of their special-control record says what they do.
#include "engine/boot/boot_options.h"
#include "engine/boot/special_actions.h"
#include "engine/setup_data.h"
#include "engine/variables/variable_cache.h"
#include "tests/firmware/images.h"
#include "tests/host/forms/forms_fixture.h"
#include "tests/host/support/load_options.h"

#include <cstring>

// Before the forms layer, whose access-level variable hides the enumeration of the same name.
#include "engine/post/post_state.h"

using namespace forms_test;
using namespace fixture;

namespace {

constexpr EFI_QUESTION_ID Listed = 0xE0;
constexpr EFI_QUESTION_ID Action = 0xE1;

int BootAttempts = 0;
std::vector<bool> ExitRequests;

// A control that stands for entry `entry` of the first special-control record, made of the kind and flags given.
struct SpecialControl {
    Fixture fixture;
    SETUP_CONTROL_RECORD* control = nullptr;

    SpecialControl(SpecialKind kind, uint8_t flags, uint16_t entry, std::u16string_view paths = {})
        : fixture{StandardForms(Forms(entry))}
    {
        SPECIAL_CONTROL_RECORD& special = *SetupData.specialControls[0];
        special.kind = kind;
        special.flags = flags;
        std::memset(special.filePaths, 0, sizeof(special.filePaths));
        std::copy(paths.begin(), paths.end(), special.filePaths);
        control = fixture.Control(Action);
        REQUIRE(control);
        SpecialActions.MarkBootAttempted = [] { ++BootAttempts; };
        SpecialActions.RequestExit = [](bool saved) { ExitRequests.push_back(saved); };
    }

    static ifr::Builder Forms(uint16_t entry)
    {
        REQUIRE(sim::StartDriver() == EFI_SUCCESS);
        REQUIRE(!SetupData.specialControls.empty());
        ifr::Builder forms;
        forms.VarStore(2, 4, "ListedStore", SetupData.specialControls[0]->guid);
        forms.OneOf({.prompt = 3, .id = Listed, .varStore = 2, .offset = 0}).Option(14, 0, 0, 0).End();
        forms.SuppressIf().Op(EFI_IFR_NOT_OP).EqIdVal(Listed, entry);
        forms.CheckBox({.prompt = 3, .id = Action, .varStore = 1, .offset = 8}).End().End();
        return forms;
    }
};

} // namespace

TEST_CASE("a boot-entry control boots its entry, unless setup must stay or changes must be saved first")
{
    SpecialControl special{SpecialKind::BootOrderEntry, 0x01, 1};
    AddBootOption(1, EFI_SUCCESS);
    sim::BootTarget& second = AddBootOption(2, EFI_SUCCESS);
    REQUIRE(BuildBootOptionList() == EFI_SUCCESS);

    CHECK(RunSpecialControlAction(*special.control));
    CHECK(second.starts == 1);
    CHECK(BootAttempts == 1);

    StayInSetup = 1;
    CHECK(RunSpecialControlAction(*special.control));
    CHECK(second.starts == 1);
    StayInSetup = 0;

    // The save asks first; a box that cannot be shown answers no, so nothing is saved and the application stays.
    ResetRequired = true;
    CHECK(RunSpecialControlAction(*special.control));
    CHECK(second.starts == 1);
    CHECK(ExitRequests == std::vector<bool>{false});
}

TEST_CASE("a legacy-group control makes its group current and publishes its device count")
{
    SpecialControl special{SpecialKind::LegacyGroup, 0x01, 0};
    SeedVariable(u"Boot0001", EFI_GLOBAL_VARIABLE,
                 LoadOption(1, u"Disks", sim::MakePath({std::vector<uint8_t>{5, 1, 8, 0, 2, 0, 0, 0}})));
    REQUIRE(BuildBootOptionList() == EFI_SUCCESS);
    BootOptions[0].deviceCount = 3;

    CHECK_FALSE(RunSpecialControlAction(*special.control));
    CHECK(CurrentLegacyGroup == &BootOptions[0]);
    const Bytes count = CopyCachedVariable(LegacyGroupDeviceCountVariable);
    REQUIRE(count.size() >= 2);
    CHECK(count[0] == 3);
}

TEST_CASE("a file-path control tries each of its paths until one boots")
{
    const std::vector<uint8_t> volume = sim::MakePath({std::vector<uint8_t>{1, 1, 6, 0, 0, 3}});

    SUBCASE("the second path boots")
    {
        SpecialControl special{SpecialKind::None, 0x04, 0, u"\\a.efi|\\tools\\b.efi"};
        sim::AddDisk(volume, true, true);
        sim::BootTarget& b = sim::AddBootTarget(sim::JoinFile(volume, u"\\tools\\b.efi"));
        CHECK(RunSpecialControlAction(*special.control));
        CHECK(b.starts == 1);
        CHECK(BootAttempts == 1);
    }
    SUBCASE("none boots")
    {
        SpecialControl special{SpecialKind::None, 0x04, 0, u"\\a.efi"};
        sim::AddDisk(volume, true, true);
        CHECK_FALSE(RunSpecialControlAction(*special.control));
    }
}
