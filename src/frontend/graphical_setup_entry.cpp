// Entry into the graphical setup. This build carries no graphical setup: entering it says so on the console, and the
// POST flow goes on to boot.
#include "common/debug.h"
#include "common/services.h"
#include "engine/post/program_strings.h"
#include "engine/setup_entry.h"

EFI_STATUS EnterGraphicalSetup()
{
    PrintDebugMessage("Setup: the graphical setup is not part of this build\n");
    auto* console = SystemTable->ConOut;
    const WideString text = GetProgramString(Str::SetupNotAvailable);
    if (console && text)
        console->OutputString(console, text.CStr());
    return EFI_NOT_FOUND;
}
