// The fans after a restart: the controller is programmed from the stored settings while the machine starts, before
// and without any page of the setup, and the settings stay as they were stored.
#include "board/devices/board_devices.h"
#include "common/services.h"
#include "frontend/fan/fan_presets.h"
#include "protocols/hwm_register.h"
#include "tests/firmware/hardware.h"
#include "tests/firmware/machine.h"
#include "tests/firmware/nvram.h"
#include "tests/firmware/processor.h"
#include "tests/host/support/load_options.h"
#include "tests/host/support/test.h"

#include <string>
#include <vector>

using namespace fixture;

namespace {

constexpr EFI_GUID SetupGuid = "EC87D643-EBA4-4BB5-A1E5-3F3E36B20DA9"_guid;

// What the fan page stores for a manual curve of the processor fan: 30 C at 24 %, 50 C at 78 %, 60 C at 86 %.
std::vector<uint8_t> ManualVentu()
{
    std::vector<uint8_t> ventu(40, 0);
    ventu[VentuControl] = FanControlVariant0;
    ventu[VentuProfile] = FanManual;
    ventu[VentuLowerTemperature] = 30;
    ventu[VentuMiddleTemperature] = 50;
    ventu[VentuUpperTemperature] = 60;
    ventu[VentuLowerDuty] = 24;
    ventu[VentuMiddleDuty] = 78;
    ventu[VentuUpperDuty] = 86;
    ventu[VentuChassisBase + VentuControl] = FanControlOff; // full speed
    return ventu;
}

uint8_t Register(uint8_t bank, uint8_t reg)
{
    const auto* hwm = LocateProtocol<HWM_REGISTER_PROTOCOL>();
    REQUIRE(hwm);
    uint8_t value = 0;
    REQUIRE(hwm->ReadRegister(bank, reg, &value) == EFI_SUCCESS);
    return value;
}

// The machine started up to its boot, with no key pressed.
void StartMachine()
{
    SeedVariable(u"Timeout", EFI_GLOBAL_VARIABLE, {0x00, 0x00});
    AddBootOption(1);
    sim::PowerOn();
    REQUIRE(sim::RunUntil([] { return sim::LogContains("Board: running the POST flow"); }));
    sim::RunFor(500);
}

} // namespace

TEST_CASE("at the start of a boot the fans follow their stored curves, and the settings stay as stored")
{
    const std::vector<uint8_t> stored = ManualVentu();
    SeedVariable(u"Ventu", SetupGuid, stored);
    StartMachine();
    // Programmed before the POST screen waits for its keys, long before any setup page.
    const std::string& log = sim::TheHardware().log;
    const size_t programmed = log.find("Setup: fans programmed from the stored settings");
    REQUIRE(programmed != std::string::npos);
    CHECK(programmed < log.find("Setup: waiting"));

    // The processor fan's manual curve, as the fan page writes it.
    CHECK(Register(0, 0x60) == 0x80);
    CHECK(Register(0, 0x61) == 30);
    CHECK(Register(0, 0x62) == 60);
    CHECK(Register(0, 0x63) == 61);
    CHECK(Register(0, 0x64) == 42);
    CHECK(Register(2, 0x11) == 0x80);
    // The chassis fan at full speed.
    CHECK(Register(0, 0x6B) == 0xFF);

    const sim::Variable* ventu = sim::FindVariable(u"Ventu", SetupGuid);
    REQUIRE(ventu);
    CHECK(ventu->data == stored);
}
