// The POST and boot flow: what the platform's boot manager runs once POST is over.
#pragma once

#include "uefi/base.h"

// Member 0 of POST_MANAGER_PROTOCOL. Returns only on an early end of the flow, from a nested call, or when neither
// setup nor any boot option takes the machine.
EFI_STATUS RunPostFlow();

// Clears the request, writes "BootFlow" = 0 and leaves the flow.
void ResetBootFlow();

uint32_t ReadBootFlowVariable();
void WriteBootFlowVariable(uint32_t value);

// Default of HOOK_DRIVER_START.
void DriverStartDefault();
EFI_STATUS HandleOsIndications();
