#include "frontend/graphical_setup.h"

#include "common/debug.h"
#include "common/firmware_files.h"
#include "common/hardware.h"
#include "common/hob_list.h"
#include "common/services.h"
#include "common/variables.h"
#include "engine/boot/boot_menu.h"
#include "engine/boot/firmware_version.h"
#include "engine/hooks.h"
#include "engine/post/console_setup.h"
#include "engine/post/post_display.h"
#include "engine/post/post_state.h"
#include "engine/setup_entry.h"
#include "engine/startup.h"
#include "engine/text/languages.h"
#include "engine/variables/variable_cache.h"
#include "frontend/backdrop_page.h"
#include "frontend/boot_pages.h"
#include "frontend/confirm_actions.h"
#include "frontend/dialogs/dialog_services.h"
#include "frontend/output_window/output_window_client.h"
#include "frontend/page_display.h"
#include "frontend/pages/advanced_frame.h"
#include "frontend/setup_fonts.h"
#include "frontend/special_controls.h"
#include "frontend/update_entry.h"
#include "frontend/widget_events.h"
#include "protocols/image_resource.h"
#include "protocols/post_manager.h"
#include "toolkit/application.h"
#include "toolkit/desktop.h"
#include "toolkit/display_scale.h"
#include "toolkit/graphics/pixel_blocks.h"
#include "toolkit/image_cache.h"
#include "toolkit/screen_buffer.h"
#include "toolkit/text_bubble.h"
#include "toolkit/text_label.h"
#include "toolkit/widget.h"
#include "toolkit/widgets/edit_services.h"
#include "toolkit/widgets/theme.h"
#include "uefi/status_code.h"

uint32_t ScreenWidth;
uint32_t ScreenHeight;
POINTER_SERVICE_PROTOCOL* PointerService;
bool AdvancedModeReady;
bool ResetAtExit;

namespace {

constexpr uint32_t DesignWidth = 1024;
constexpr uint32_t DesignHeight = 768;
constexpr uint32_t PointerModeAbsolute = 3;
constexpr uint32_t PointerOptionScreen = 2;
constexpr EFI_GUID SetupEntrySignal = "71202EEE-5F53-40D9-AB3D-9E0C26D96657"_guid;
constexpr EFI_GUID EnterUpdateVendor = "96569704-FCF8-4D11-9972-95C0E1FF65B7"_guid;
constexpr uint32_t SetupEnteredCode = 0x03050007;
constexpr uint16_t ResetControlPort = 0xCF9;
constexpr uint8_t ResetControlFull = 0x0E;
constexpr uint8_t ResetControlEnable = 0x08;

CPointerServiceSource* PointerSourceObject;

void ClearScreen(EFI_GRAPHICS_OUTPUT_PROTOCOL* graphics)
{
    const size_t size = size_t{ScreenWidth} * ScreenHeight * sizeof(EFI_GRAPHICS_OUTPUT_BLT_PIXEL);
    void* black = size ? AllocZeroedPool(size) : nullptr;
    if (!black)
        return;
    graphics->Blt(graphics, static_cast<EFI_GRAPHICS_OUTPUT_BLT_PIXEL*>(black), EfiBltBufferToVideo, 0, 0, 0, 0,
                  ScreenWidth, ScreenHeight, size_t{ScreenWidth} * sizeof(EFI_GRAPHICS_OUTPUT_BLT_PIXEL));
    FreePoolBuffer(black);
}

void ResetPlatform()
{
    PrintDebugMessage("Setup: resetting the platform\n");
    RunHook(HOOK_BEFORE_SETUP_RESET);
    if (hardware::ReadPort8(ResetControlPort) & ResetControlEnable)
        hardware::WritePort8(ResetControlPort, ResetControlFull);
    // A reset control register that did not reset leaves it to the firmware.
    RuntimeServices->ResetSystem(EfiResetCold, EFI_SUCCESS, 0, nullptr);
}

uint32_t BootModeOfHobList()
{
    // Without a HOB list the boot mode counts as an ordinary one.
    const EFI_HOB_HANDOFF_INFO_TABLE* handoff = FindHobList();
    return handoff ? static_cast<uint32_t>(handoff->BootMode) : 0;
}

} // namespace

EFI_STATUS EnterGraphicalSetup()
{
    ClosePostKeyTimer();
    SetupRunning = 1;
    RefreshVersionStrings();
    const EFI_STATUS status = RunGraphicalSetup(ImageHandle, SystemTable);
    SetupRunning = 0;
    return status;
}

void PrepareSetupEntry()
{
    static bool prepared;
    if (prepared)
        return;
    SignalProtocolGuid(SetupEntrySignal);
    prepared = true;
    RunHook(HOOK_ENTER_SETUP);
    if (POST_STATUS == PostPhase::InSetup || POST_STATUS == PostPhase::GraphicalSetup) {
        if (auto* graphics = LocateProtocol<EFI_GRAPHICS_OUTPUT_PROTOCOL>())
            SetGopMode1024(graphics);
    }
    SignalProtocolGuid(SetupEntrySignal);
    ReportStatusCodeValue(EFI_PROGRESS_CODE, SetupEnteredCode);
}

void SetGopMode1024(EFI_GRAPHICS_OUTPUT_PROTOCOL* graphics)
{
    for (uint32_t mode = 0;; ++mode) {
        EFI_GRAPHICS_OUTPUT_MODE_INFORMATION* info = nullptr;
        size_t size = 0;
        if (EFI_ERROR(graphics->QueryMode(graphics, mode, &size, &info)))
            return;
        const bool wide = info && info->HorizontalResolution == DesignWidth;
        FreePoolBuffer(info);
        if (wide) {
            graphics->SetMode(graphics, mode);
            return;
        }
    }
}

void SetDisplayScale(uint32_t width, uint32_t height)
{
    if (width == DesignWidth && height == DesignHeight) {
        DisplayScaleX = 1.0f;
        DisplayScaleY = 1.0f;
        return;
    }
    DisplayScaleX = static_cast<float>(width) * (1.0f / DesignWidth);
    DisplayScaleY = static_cast<float>(height) / static_cast<float>(DesignHeight);
}

CPointerServiceSource::CPointerServiceSource(POINTER_SERVICE_PROTOCOL* pointer)
{
    service = pointer;
    service->Refresh(service);
    uint32_t z = 0;
    service->GetPosition(service, &lastX, &lastY, &z);
    service->GetButtonCode(service, &lastButtons);
}

EFI_STATUS CPointerServiceSource::HandlePointerState(POINTER_STATE* state)
{
    if (!service)
        return static_cast<EFI_STATUS>(-1);
    service->Refresh(service);
    uint32_t x = 0, y = 0, z = 0, buttons = 0;
    service->GetPosition(service, &x, &y, &z);
    service->GetButtonCode(service, &buttons);
    RoutePointerToClient(static_cast<int32_t>(x), static_cast<int32_t>(y));
    if (x == lastX && y == lastY && buttons == lastButtons)
        return EFI_NOT_READY;
    lastX = x;
    lastY = y;
    lastButtons = buttons;
    *state = {};
    state->x = static_cast<int32_t>(x);
    state->y = static_cast<int32_t>(y);
    // One flag per code, in the order the service reports them: a wheel step before a button.
    if (buttons & POINTER_WHEEL_UP)
        state->stepUp = 1;
    else if (buttons & POINTER_WHEEL_DOWN)
        state->stepDown = 1;
    else if (buttons & POINTER_BUTTON_PRIMARY)
        state->primary = 1;
    else if (buttons & POINTER_BUTTON_SECONDARY)
        state->secondary = 1;
    else if (buttons & POINTER_BUTTON_THIRD)
        state->third = 1;
    return EFI_SUCCESS;
}

void ReleaseGraphicalSetup()
{
    ReleaseOutputWindowClient();
    StopDialogs();
    if (PointerService && PointerService->Stop)
        PointerService->Stop(PointerService);
    ReleaseSetupFonts();
    gfx::ReleaseSparePixelBlocks();
}

EFI_STATUS RunGraphicalSetup(EFI_HANDLE, EFI_SYSTEM_TABLE*)
{
    auto* graphics = LocateProtocol<EFI_GRAPHICS_OUTPUT_PROTOCOL>();
    if (!graphics || !graphics->Mode || !graphics->Mode->Info)
        return EFI_NOT_FOUND;
    SetGopMode1024(graphics);
    ScreenWidth = graphics->Mode->Info->HorizontalResolution;
    ScreenHeight = graphics->Mode->Info->VerticalResolution;
    SetDisplayScale(ScreenWidth, ScreenHeight);

    CScreenBuffer* screen = CScreenBuffer::GetInstance();
    if (!screen)
        return EFI_OUT_OF_RESOURCES;
    screen->graphicsOutput = graphics;
    screen->screenWidth = ScreenWidth;
    screen->screenHeight = ScreenHeight;

    PointerService = LocateProtocol<POINTER_SERVICE_PROTOCOL>();
    if (!PointerService)
        return EFI_NOT_FOUND;
    PointerService->SetArea(PointerService, 0, 0, ScreenWidth, ScreenHeight);
    PointerService->SetMode(PointerService, PointerModeAbsolute);
    PointerService->SetOption(PointerService, PointerOptionScreen);

    CApplication* application = CApplication::GetInstance();
    // The console input may have changed since the application was first made: take the current one's.
    if (application && SystemTable->ConsoleInHandle) {
        application->keyCodeInput = HandleProtocol<KEY_CODE_PROTOCOL>(SystemTable->ConsoleInHandle);
        application->textInputEx =
            application->keyCodeInput ? nullptr
                                      : HandleProtocol<EFI_SIMPLE_TEXT_INPUT_EX_PROTOCOL>(SystemTable->ConsoleInHandle);
    }
    if (!PointerSourceObject) {
        void* block = AllocZeroedPool(sizeof(CPointerServiceSource));
        PointerSourceObject = block ? ::new (block) CPointerServiceSource(PointerService) : nullptr;
    } else {
        PointerSourceObject->service = PointerService;
    }
    if (application && PointerSourceObject)
        application->pointerSource = PointerSourceObject;

    // Without the image resources the pictures fall back, and there is nothing to open or close.
    auto* images = LocateProtocol<IMAGE_RESOURCE_PROTOCOL>();
    if (images && images->OpenPackage)
        images->OpenPackage(images, &CImageCache::FrontEndPackage);

    ConnectOutputWindowClient();
    RunGraphicalSession();
    // The frame's widgets go while the fonts that their labels use are still there.
    if (AdvancedModeReady)
        ReleaseAdvancedFrame();
    if (images && images->OpenPackage && images->ClosePackage)
        images->ClosePackage(images, &CImageCache::FrontEndPackage);

    ClearScreen(graphics);
    ReleaseGraphicalSetup();
    SetFontCacheUsed(0);
    // The teardown starts the next run afresh; whether this one asked for a reset is kept.
    const bool reset = ResetRequired || ResetAtExit;
    ResetAtExit = false;
    PrintDebugMessage("Setup: leaving the graphical setup%a\n", reset ? " for a reset" : "");
    if (AdvancedModeReady) {
        TearDownSetupEngine(EFI_SUCCESS);
        AdvancedModeReady = false;
    }
    if (reset)
        ResetPlatform();
    return EFI_SUCCESS;
}

void RunPostBootMenu()
{
    CScreenBuffer* screen = CScreenBuffer::GetInstance();
    uint32_t width = ScreenWidth, height = ScreenHeight;
    screen->Capture();
    BuildBootNowList();
    ShowBootOverridePopup();
    if (CApplication::GetInstance()->pointerSource && PointerService) {
        PointerService->Hide(PointerService);
        PointerService->Stop(PointerService);
    }
    RunHook(HOOK_BOOT_SELECTED_ENTRY, BootSelectedEntry);
    if (CApplication::GetInstance()->pointerSource && PointerService) {
        PointerService->SetMode(PointerService, PointerModeAbsolute);
        PointerService->Show(PointerService);
    }
    SetNearestGraphicsMode(width, height);
    screen->Restore();
}

void RunGraphicalSession()
{
    CDesktop* desktop = CDesktop::GetInstance();
    if (!desktop || !desktop->Build(ScreenWidth, ScreenHeight))
        return;
    // The hint bubble in the setup's own colours: light text on a raised box that stands off every panel.
    if (CTextBubble* bubble = desktop->hintBubble) {
        if (CWidget* box = bubble->GetWidget())
            box->SetBackgroundColor(Theme::Line);
        if (bubble->label && bubble->label->GetWidget())
            bubble->label->GetWidget()->SetForegroundColor(Theme::Text);
    }
    // Fonts before any page: a label measures with its face as soon as it has a text.
    LoadSetupFonts();
    // The languages that the pages offer and fetch their texts in.
    InitLanguageTable();
    BuildBackdropPage();
    StartDialogs();
    EditServices.itemClass = ItemClassOf;
    StartExitActions();
    auto* manager = LocateProtocol<POST_MANAGER_PROTOCOL>();
    if (manager)
        ServeDialogMembers(*manager);
    BuildBootPages();

    if (POST_STATUS == PostPhase::BootMenuRequested) {
        SetupEntryRequested = 0;
        RunPostBootMenu();
        SetupEntryRequested = 1;
    }
    POST_STATUS = PostPhase::GraphicalSetup;
    const uint32_t bootMode = BootModeOfHobList();
    if (bootMode != BOOT_ON_FLASH_UPDATE && bootMode != BOOT_IN_RECOVERY_MODE)
        EnterAdvancedMode();
    else
        EnterFlashUtility();
    // The last boot may have asked for the utility, over the advanced mode.
    uint8_t updateRequest = 0;
    ReadVariableExactly(u"EnterNimbUpdate", EnterUpdateVendor, WritableBytesOf(updateRequest));
    if (updateRequest == 1)
        EnterFlashUtility();
    CApplication* application = CApplication::GetInstance();
    application->services.redisplayRequested = PageRedisplayRequested;
    application->services.redisplayPage = RedisplayRequestedPage;
    application->quit = false;
    application->Run();
    application->services = {};
    if (manager)
        RestoreDialogMembers();
}
