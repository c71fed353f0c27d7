// Saving and discarding the changes made in setup, as the exit actions do.
#include "engine/boot/boot_menu.h"
#include "engine/boot/boot_options.h"
#include "engine/boot/boot_order_edit.h"
#include "engine/boot/exit_actions.h"
#include "engine/variables/variable_cache.h"
#include "tests/firmware/machine.h"
#include "tests/host/support/load_options.h"
#include "tests/host/support/test.h"

using namespace fixture;

namespace {

void StartWithOptions()
{
    REQUIRE(sim::StartDriver() == EFI_SUCCESS);
    AddBootOption(1);
    AddBootOption(2);
    SeedOrder(u"BootOrder", {1, 2});
    REQUIRE(BuildBootOptionList() == EFI_SUCCESS);
}

} // namespace

TEST_CASE("a save deletes the options deleted in setup, and a discard brings them back")
{
    StartWithOptions();
    REQUIRE(DeleteBootOption(1) == EFI_SUCCESS);
    CHECK(DiscardChanges(false) == EFI_SUCCESS);
    CHECK(FindBootOption(1) != nullptr);

    REQUIRE(DeleteBootOption(2) == EFI_SUCCESS);
    CHECK(SaveChanges(nullptr));
    CHECK(sim::FindVariable(u"Boot0002", EFI_GLOBAL_VARIABLE) == nullptr);
    CHECK(sim::FindVariable(u"Boot0001", EFI_GLOBAL_VARIABLE) != nullptr);
}

TEST_CASE("a save whose writes fail says so, and a question answered with no saves nothing")
{
    StartWithOptions();
    const uint16_t timeout = 7;
    REQUIRE(SetControlValue(BootTimeoutVariable, 0, sizeof(timeout), &timeout) == EFI_SUCCESS);
    sim::FailVariableWrites(0, 1000);
    CHECK(!SaveChanges(nullptr));
    sim::FailVariableWrites(0, 0);
    // Without a box to answer it, the question counts as answered with no.
    CHECK(!SaveChanges(&ConfirmMessage(ConfirmRow::SaveAndExit)));
    CHECK(!SaveAndReset());
    CHECK(!ResetRequired);
}

TEST_CASE("the boot override list has one entry for each boot entry, and the choice boots first")
{
    StartWithOptions();
    REQUIRE(BuildBootNowList() == EFI_SUCCESS);
    REQUIRE(BootNowList.size() == 2);
    CHECK(ViewOf(BootNowList[1].name) == u"Option 0002");
    BootMenuChoice = 1;
    BootSelectedEntry();
    CHECK(StartedOptions() == std::vector<uint16_t>{2, 1});
}
