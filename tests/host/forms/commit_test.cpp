/*
 * Checks what SaveAllVariables writes, in what order it signals and what it does when a write is
 * refused. Values are set in the variable cache, and the results are read from the simulated
 * driver's buffer, its named values and the variable store. A change that could not be written
 * stays pending, so a later commit delivers it.
 */
#include "tests/host/forms/forms_fixture.h"

#include "engine/forms/variable_commit.h"
#include "engine/variables/defaults.h"
#include "engine/variables/variable_cache.h"
#include "tests/firmware/handles.h"
#include "tests/firmware/nvram.h"

using namespace forms_test;
using ifr::Builder;

namespace {

// Nothing here empties the list, so the sizes checked count every signal since the process
// started.
std::vector<EFI_GUID>& Signals()
{
    static std::vector<EFI_GUID> signals;
    return signals;
}

// Signals are protocol installs; the filter drops the other installs, which would upset the
// counts.
void WatchSignals()
{
    sim::WatchProtocolInstalls([](const EFI_GUID& guid) {
        if (guid == SIGNAL_BEFORE_SAVE || guid == SIGNAL_AFTER_SAVE || guid == SIGNAL_BOOT_ORDER_CHANGED)
            Signals().push_back(guid);
    });
}

constexpr EFI_GUID EfiStoreGuid = "5A4B3C2D-1E0F-4A9B-8C7D-6E5F4A3B2C1D"_guid;

} // namespace

TEST_CASE("the commit writes every store kind, between its two signals")
{
    Builder forms;
    forms.VarStoreEfi(2, 4, "TestDirect", EfiStoreGuid);
    forms.Numeric({.prompt = 3, .id = 0xB0, .varStore = 2, .offset = 0}, 0, 100, 1).End();
    forms.VarStoreNameValue(3); // its question names its value by string 13, "Number"
    forms.Numeric({.prompt = 3, .id = 0xB1, .varStore = 3, .offset = 13}, 0, 100, 1).End();
    Fixture fixture{StandardForms(forms)};
    fixture.driver.named[u"Number"] = u"00";
    WatchSignals();
    // A name/value store holds hexadecimal text, so the byte 0x11 arrives as "11" and not as the
    // decimal "17".
    const uint8_t seven = 7, nine = 9, eleven = 0x11;
    SetControlValue(fixture.Control(ChoiceA)->variableId, 0, 1, &seven);
    SetControlValue(fixture.Control(0xB0)->variableId, 0, 1, &nine);
    SetControlValue(fixture.Control(0xB1)->variableId, 0, 1, &eleven);

    CHECK(SaveAllVariables() == EFI_SUCCESS);
    CHECK(fixture.driver.buffer[0] == 7);
    CHECK(fixture.driver.named[u"Number"] == u"11");
    const auto* direct = sim::FindVariable(u"TestDirect", EfiStoreGuid);
    REQUIRE(direct);
    CHECK(direct->data[0] == 9);
    REQUIRE(Signals().size() == 2);
    CHECK(Signals()[0] == SIGNAL_BEFORE_SAVE);
    CHECK(Signals()[1] == SIGNAL_AFTER_SAVE);
}

TEST_CASE("a refused write of a changed variable fails the commit, an unchanged one does not")
{
    Fixture fixture;
    const uint32_t store = fixture.Control(ChoiceA)->variableId;
    uint8_t value = 0;
    GetControlValue(store, 0, 1, &value);
    // Every write is refused from here on, yet the first commit succeeds because the cache equals
    // what the driver holds.
    fixture.driver.routeStatus = EFI_WRITE_PROTECTED;
    CHECK(SaveAllVariables() == EFI_SUCCESS);

    value = 3;
    SetControlValue(store, 0, 1, &value);
    WatchSignals();
    CHECK(SaveAllVariables() == EFI_WRITE_PROTECTED);
    CHECK(fixture.driver.buffer[0] == 0);
    // The listeners before the save are told, those after it are not.
    REQUIRE(Signals().size() == 1);
    CHECK(Signals()[0] == SIGNAL_BEFORE_SAVE);

    fixture.driver.routeStatus = EFI_SUCCESS;
    // Nothing is set again before this call: the 3 refused above is still waiting in the cache and
    // is written now.
    CHECK(SaveAllVariables() == EFI_SUCCESS);
    CHECK(fixture.driver.buffer[0] == 3);

    // What the driver holds unchanged is not handed back to it.
    fixture.driver.routed.clear();
    CHECK(SaveAllVariables() == EFI_SUCCESS);
    CHECK(fixture.driver.routed.empty());
}

TEST_CASE("without its option list an order is left as it is stored")
{
    Fixture fixture;
    // Drops the writes made while the fixture started, leaving those of the commit.
    sim::VariableWrites().clear();
    CHECK(SaveAllVariables() == EFI_SUCCESS);
    for (const auto& name : sim::VariableWrites()) {
        CHECK(name != u"BootOrder");
        CHECK(name != u"DriverOrder");
    }
}
