// The user-defaults variable can be set by anyone who can write NVRAM: any blob must be applied within its bounds.
#include "engine/variables/defaults.h"
#include "tests/firmware/machine.h"
#include "tests/fuzz/fuzz.h"

void FuzzOneInput(ByteSpan input)
{
    static const bool started = sim::StartDriver() == EFI_SUCCESS;
    if (!started || !VariableCache->entries[UserDefaultsVariable].value.Assign(input))
        return;
    RestoreUserDefaults();
}
