#include "engine/forms/setup_model.h"
#include "tests/firmware/hardware.h"
#include "tests/firmware/machine.h"
#include "tests/host/support/test.h"

#include <cstdio>

TEST_CASE("debug start")
{
    const EFI_STATUS status = sim::StartDriver();
    std::printf("%s\nstatus %lx\n", sim::TheHardware().log.c_str(), status);
}
