/*
 * Passes each libFuzzer input to the target's FuzzOneInput, with the firmware installed once at
 * startup.
 */
#include "tests/fuzz/fuzz.h"

#include "tests/firmware/firmware.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    sim::InstallFirmware();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzOneInput({data, size});
    return 0;
}
