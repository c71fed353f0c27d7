// Entry into the graphical setup. This build carries no graphical setup: entering it says so on the console, and the
// POST flow goes on to boot.
#include "common/debug.h"
#include "common/services.h"
#include "engine/hooks.h"
#include "engine/post/program_strings.h"
#include "engine/security/password_prompt.h"
#include "engine/setup_entry.h"
#include "engine/setup_hotkeys.h"

EFI_STATUS EnterGraphicalSetup()
{
    PrintDebugMessage("Setup: the graphical setup is not part of this build\n");
    auto* console = SystemTable->ConOut;
    const WideString text = GetProgramString(Str::SetupNotAvailable);
    if (console && text)
        console->OutputString(console, text.CStr());
    return EFI_NOT_FOUND;
}

void PrepareSetupEntry()
{
    static bool prepared;
    if (std::exchange(prepared, true))
        return;
    constexpr EFI_GUID SetupEntrySignal = "71202EEE-5F53-40D9-AB3D-9E0C26D96657"_guid;
    constexpr uint32_t SetupEnteredCode = 0x03050007;
    SignalProtocolGuid(SetupEntrySignal);
    RunHook(HOOK_ENTER_SETUP, PromptSetupPasswordAtEntry);
    SignalProtocolGuid(SetupEntrySignal);
    ReportStatusCodeValue(EFI_PROGRESS_CODE, SetupEnteredCode);
}

// The hot keys act on pages of the graphical setup, of which this build has none; so each finds nothing to act on.
void OnFavoritesKey(void*, void*, void*) {}
void OnModeSwitchKey(void*, void*, void*) {}
void OnBootMenuKey(void*, void*, void*) {}
void OnPrintScreenKey(void*, void*, void*) {}
void OnFanControlKey(void*, void*, void*) {}
void OnSaveKey(void*, void*, void*) {}
void ConfirmLoadPreviousValues(void*, void*, void*) {}
void ConfirmLoadOptimizedDefaults(void*, void*, void*) {}
void ShowGeneralHelpBox(void*, void*, void*) {}
void OnEscapeKey(void*, void*, void*) {}
