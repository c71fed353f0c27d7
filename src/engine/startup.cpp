#include "engine/startup.h"

#include "common/debug.h"
#include "common/services.h"
#include "engine/forms/callbacks.h"
#include "engine/forms/form_browser.h"
#include "engine/forms/form_set_parser.h"
#include "engine/forms/hii_access.h"
#include "engine/forms/refresh_events.h"
#include "engine/hooks.h"
#include "engine/post/console_setup.h"
#include "engine/post/post_flow.h"
#include "engine/post/post_manager.h"
#include "engine/post/post_state.h"
#include "engine/security/setup_status.h"
#include "engine/setup_data.h"
#include "engine/text/strings.h"
#include "engine/text/text_screen.h"
#include "engine/variables/variable_cache.h"
#include "generated/string_ids.h"
#include "uefi/hii_database.h"

EFI_HII_HANDLE ProgramHiiHandle;

namespace {

// The third line of the frame, a text of the board's own.
constexpr EFI_STRING_ID FrameBannerLine = 22;

void RegisterProgramStrings()
{
    void* packages = nullptr;
    const auto* database = LocateProtocol<EFI_HII_DATABASE_PROTOCOL>();
    if (database && !EFI_ERROR(BootServices->OpenProtocol(ImageHandle, &EFI_HII_PACKAGE_LIST_PROTOCOL_GUID, &packages,
                                                          ImageHandle, nullptr, EFI_OPEN_PROTOCOL_GET_PROTOCOL)))
        database->NewPackageList(database, static_cast<EFI_HII_PACKAGE_LIST_HEADER*>(packages), nullptr,
                                 &ProgramHiiHandle);
}

void RemoveProgramStrings()
{
    const auto* database = LocateProtocol<EFI_HII_DATABASE_PROTOCOL>();
    if (database && ProgramHiiHandle)
        database->RemovePackageList(database, std::exchange(ProgramHiiHandle, nullptr));
}

EFI_STATUS LoadStaticData()
{
    EFI_STATUS status = LoadSetupData(ImageHandle);
    if (!EFI_ERROR(status))
        status = LocateSetupTables();
    // The frame lines are always the driver's own texts, whatever ids the data was built with.
    if (!EFI_ERROR(status)) {
        SetupData.frameStrings->titleLine = Str::TitleLine;
        SetupData.frameStrings->versionLine = Str::VersionLine;
        SetupData.frameStrings->bannerLine = FrameBannerLine;
    }
    return status;
}

EFI_STATUS StartEngine()
{
    RegisterProgramStrings();
    if (const EFI_STATUS status = LocateHiiProtocols(); EFI_ERROR(status))
        return status;
    // Every drawing writes through the screen image, so the engine cannot start without it.
    if (const EFI_STATUS status = AllocTextScreenBuffers(); EFI_ERROR(status))
        return status;
    if (const EFI_STATUS status = LoadStaticData(); EFI_ERROR(status))
        return TearDownSetupEngine(status);
    if (const EFI_STATUS status = LoadVariableCache(); EFI_ERROR(status))
        return TearDownSetupEngine(status);
    RunHook(HOOK_DRIVER_START, DriverStartDefault);
    POST_STATUS = PostPhase::Loaded;
    // Without the POST manager the platform cannot call the flow, but the rest of the driver still serves.
    if (const EFI_STATUS status = InstallEngineProtocols(); EFI_ERROR(status))
        PrintDebugMessage("Setup: the POST manager could not be installed: %r\n", status);
    else
        PrintDebugMessage("Setup: POST manager installed\n");
    if (EngineHandle)
        InstallFormBrowser(EngineHandle);
    // The POST screen is drawn from these notifications once the consoles are there.
    return RegisterConsoleNotifications();
}

// The firmware unloads the image next, so nothing may point into it any more.
void UndoStartUp()
{
    CloseConsoleNotifications();
    UninstallSetupStatusProtocol();
    UninstallFormBrowser(EngineHandle);
    UninstallEngineProtocols();
    SetupData = {};
    FreeTextScreenBuffers();
    RemoveProgramStrings();
}

} // namespace

EFI_STATUS InitializeSetupEngine(EFI_HANDLE image, EFI_SYSTEM_TABLE* system)
{
    KeepServiceTables(image, system);
    PrintDebugMessage("Setup: driver entered\n");
    const EFI_STATUS status = StartEngine();
    if (EFI_ERROR(status)) {
        UndoStartUp();
        PrintDebugMessage("Setup: start-up failed: %r\n", status);
    } else {
        PrintDebugMessage("Setup: started with %d static pages and %d variables\n", SetupData.pages.size(),
                          SetupData.variables.size());
        // The one text that shows the program's own strings are reachable through the firmware's HII services.
        const WideString language = GetHiiString(OwnPackageList(), Str::LanguageName, u"en-US");
        PrintDebugMessage("Setup: own strings in %s\n", language ? language.CStr() : u"(none)");
    }
    return status;
}

EFI_STATUS TearDownSetupEngine(EFI_STATUS status)
{
    CloseRefreshEvents();
    if (Model.built)
        InvokeAllCallbacks(RequestFormClose);
    FreeVariableCache();
    FreeSetupModel();
    FreeGlyphWidthCache();
    ForgetSharedStrings();
    if (auto* console = SystemTable->ConOut) {
        console->Reset(console, false);
        console->ClearScreen(console);
        console->EnableCursor(console, false);
    }
    return status;
}
