#include "engine/post/console_setup.h"

#include "common/services.h"
#include "engine/boot/hot_key_boot.h"
#include "engine/boot/setup_variables.h"
#include "engine/hooks.h"
#include "engine/post/boot_logo_table.h"
#include "engine/post/post_logo.h"
#include "engine/post/post_manager.h"
#include "engine/post/post_state.h"
#include "engine/security/setup_status.h"
#include "engine/text/languages.h"
#include "engine/text/post_text_area.h"
#include "engine/text/text_screen.h"
#include "protocols/pointer_service.h"
#include "uefi/device_path.h"
#include "uefi/simple_text_input.h"
#include "uefi/simple_text_output.h"

#include <algorithm>

POST_CONSOLE PostConsole;

namespace {

struct CONSOLE_NOTIFY_RECORD {
    EFI_HANDLE handle;
    Event event;
    uint32_t bit;
    const EFI_GUID* guid;
    bool needsDevicePath;
    void* registration;
    void* interface;
    void** also; // a variable that receives the interface too, or null
};

CONSOLE_NOTIFY_RECORD ConsoleRecords[] = {
    {nullptr,
     {},
     ArrivedGraphicsOutput,
     &EFI_GRAPHICS_OUTPUT_PROTOCOL::Guid,
     true,
     nullptr,
     nullptr,
     reinterpret_cast<void**>(&PostConsole.graphics)},
    {nullptr, {}, ArrivedConsoleControl, &EFI_CONSOLE_CONTROL_PROTOCOL::Guid, false, nullptr, nullptr, nullptr},
    {nullptr, {}, ArrivedTextInput, &EFI_SIMPLE_TEXT_INPUT_PROTOCOL::Guid, false, nullptr, nullptr, nullptr},
    {nullptr, {}, ArrivedTextOutput, &EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL::Guid, false, nullptr, nullptr, nullptr},
    {nullptr, {}, ArrivedPointerService, &POINTER_SERVICE_PROTOCOL::Guid, false, nullptr, nullptr, nullptr},
};

Event GraphicsOutputWatch;
void* GraphicsOutputRegistration;

constexpr uint32_t PostScreenConsoles =
    ArrivedGraphicsOutput | ArrivedConsoleControl | ArrivedTextInput | ArrivedTextOutput;
constexpr uint64_t PostKeyPeriod = 5'000'000; // 0.5 s
constexpr size_t QuietBootOffset = 80;

EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL* Console()
{
    return SystemTable->ConOut;
}

bool HasDevicePath(EFI_HANDLE handle)
{
    return HandleProtocol<EFI_DEVICE_PATH_PROTOCOL>(handle) != nullptr;
}

// The system table's handles changed, so its checksum must be made again.
void UpdateSystemTableCrc()
{
    SystemTable->Hdr.Crc32 = 0;
    uint32_t crc = 0;
    if (!EFI_ERROR(BootServices->CalculateCrc32(SystemTable, SystemTable->Hdr.HeaderSize, &crc)))
        SystemTable->Hdr.Crc32 = crc;
}

void OnConsoleArrival(EFI_EVENT, void* context)
{
    auto& record = *static_cast<CONSOLE_NOTIFY_RECORD*>(context);
    if (POST_STATUS >= PostPhase::InSetup)
        return;
    EFI_HANDLE found = nullptr;
    while (!found) {
        size_t count = 0;
        EFI_HANDLE* handles = nullptr;
        if (EFI_ERROR(
                BootServices->LocateHandleBuffer(ByRegisterNotify, nullptr, record.registration, &count, &handles)) ||
            count == 0) {
            FreePoolBuffer(handles);
            return;
        }
        // A graphics output without a device path (a splitter over several displays) is not a display.
        if (!record.needsDevicePath || HasDevicePath(handles[0]))
            found = handles[0];
        FreePoolBuffer(handles);
    }
    record.handle = found;
    BootServices->HandleProtocol(found, record.guid, &record.interface);
    if (record.also)
        *record.also = record.interface;

    if (PostConsole.arrivals & record.bit)
        return;
    if (record.bit == ArrivedTextInput) {
        if (!SystemTable->ConIn)
            return;
        // Only a missing handle is filled in: where input and output differ, the input handle keeps its protocols.
        if (!SystemTable->ConsoleInHandle) {
            SystemTable->ConsoleInHandle = SystemTable->ConsoleOutHandle;
            UpdateSystemTableCrc();
        }
    }
    PostConsole.arrivals |= record.bit;
    if ((PostConsole.arrivals & PostScreenConsoles) == PostScreenConsoles && SystemTable->ConIn &&
        !PostConsole.screenDrawn) {
        InitPostConsole();
        CompletePostConsole();
        PostConsole.screenDrawn = true;
    }
}

void OnGraphicsOutputArrival(EFI_EVENT, void*)
{
    RefreshGraphicsOutput();
}

void PostKeyTimerTick(EFI_EVENT, void*)
{
    RunHook(HOOK_CHECK_POST_KEY);
}

bool ReadQuietBoot()
{
    Bytes passwords;
    return ReadSetupVariable(VariableEnginePasswords, passwords) && passwords.size() > QuietBootOffset &&
           passwords[QuietBootOffset] != 0;
}

// Adopts a smaller console's size, or switches a larger one to the engine's.
void MatchTextMode()
{
    auto* console = Console();
    size_t columns = 0;
    size_t rows = 0;
    if (EFI_ERROR(console->QueryMode(console, static_cast<size_t>(console->Mode->Mode), &columns, &rows))) {
        TextScreen.rows = 24;
        TextScreen.columns = 80;
    } else if (rows < TextScreen.rows && columns < TextScreen.columns) {
        RepackTextRows(static_cast<uint16_t>(columns));
        TextScreen.rows = static_cast<uint16_t>(rows);
        TextScreen.columns = static_cast<uint16_t>(columns);
    } else if (rows > TextScreen.rows && columns > TextScreen.columns && !QuietBootShown) {
        RestoreTextMode();
    }
}

} // namespace

EFI_STATUS RegisterConsoleNotifications()
{
    EFI_STATUS status = EFI_SUCCESS;
    for (CONSOLE_NOTIFY_RECORD& record : ConsoleRecords) {
        status = record.event.CreateProtocolNotify(*record.guid, OnConsoleArrival, &record, &record.registration);
        if (!EFI_ERROR(status))
            record.event.Signal();
    }
    status = GraphicsOutputWatch.CreateProtocolNotify(EFI_GRAPHICS_OUTPUT_PROTOCOL::Guid, OnGraphicsOutputArrival,
                                                      nullptr, &GraphicsOutputRegistration);
    if (!EFI_ERROR(status))
        GraphicsOutputWatch.Signal();
    return status;
}

void CloseConsoleNotifications()
{
    for (CONSOLE_NOTIFY_RECORD& record : ConsoleRecords)
        record.event.Close();
    GraphicsOutputWatch.Close();
    PostConsole.postKeyTimer.Close();
}

void InitPostConsole()
{
    PostConsole.initialised = true;
    PostConsole.consoleControl = static_cast<EFI_CONSOLE_CONTROL_PROTOCOL*>(ConsoleRecords[1].interface);
    InitLanguageTable();
    QuietBootShown = ReadQuietBoot() ? 1 : 0;
    if (Console())
        MatchTextMode();
    CheckPostPassword();

    if ((PostConsole.arrivals & ArrivedGraphicsOutput) && QuietBootShown) {
        POST_STATUS = PostPhase::QuietBootLogo;
        SetConsoleScreenMode(EfiConsoleControlScreenGraphics);
        RunHook(HOOK_DRAW_POST_SCREEN);
        ProgressBar.drawable = 1;
        if (ProgressBar.started)
            DrawProgressBar(ProgressBar);
    }
    if (Console()) {
        if (!QuietBootShown || !(PostConsole.arrivals & ArrivedGraphicsOutput)) {
            ClearGraphicsScreen();
            ClearBootLogoStatus();
            DrawPostLogo();
        }
        RunHook(HOOK_POST_SCREEN_READY);
    }
    StartPostKeyTimer();
}

void CompletePostConsole()
{
    ScanHotKeyBootOptions();
    if (PostConsole.arrivals & ArrivedGraphicsOutput)
        RefreshGraphicsOutput();
}

void RefreshGraphicsOutput()
{
    PostConsole.graphics = nullptr;
    for (EFI_HANDLE handle : LocateHandles(EFI_GRAPHICS_OUTPUT_PROTOCOL::Guid)) {
        if (HasDevicePath(handle)) {
            PostConsole.graphics = LocateProtocol<EFI_GRAPHICS_OUTPUT_PROTOCOL>();
            return;
        }
    }
}

EFI_STATUS RestoreTextMode()
{
    auto* console = Console();
    if (!console)
        return EFI_NOT_READY;
    console->Reset(console, false);
    for (int32_t mode = 0; mode < console->Mode->MaxMode; ++mode) {
        size_t columns = 0;
        size_t rows = 0;
        if (!EFI_ERROR(console->QueryMode(console, static_cast<size_t>(mode), &columns, &rows)) &&
            columns == TextScreen.columns && rows == TextScreen.rows) {
            const EFI_STATUS status = console->SetMode(console, static_cast<size_t>(mode));
            if (!EFI_ERROR(status))
                return status;
            break;
        }
    }
    TextScreen.rows = 24;
    TextScreen.columns = 80;
    return console->SetMode(console, 0);
}

bool GetGraphicsResolution(uint32_t& width, uint32_t& height)
{
    const auto* graphics = PostConsole.graphics;
    if (!graphics || !graphics->Mode || !graphics->Mode->Info)
        return false;
    width = graphics->Mode->Info->HorizontalResolution;
    height = graphics->Mode->Info->VerticalResolution;
    return true;
}

void ClearGraphicsScreen()
{
    uint32_t width = 0;
    uint32_t height = 0;
    if (!GetGraphicsResolution(width, height))
        return;
    EFI_GRAPHICS_OUTPUT_BLT_PIXEL black{};
    PostConsole.graphics->Blt(PostConsole.graphics, &black, EfiBltVideoFill, 0, 0, 0, 0, width, height, 0);
}

Owned<EFI_GRAPHICS_OUTPUT_BLT_PIXEL> SaveGraphicsScreen(uint32_t& width, uint32_t& height)
{
    RefreshGraphicsOutput();
    if (!QuietBootShown || !GetGraphicsResolution(width, height))
        return {};
    Owned<EFI_GRAPHICS_OUTPUT_BLT_PIXEL> pixels{static_cast<EFI_GRAPHICS_OUTPUT_BLT_PIXEL*>(
        AllocPoolBuffer(size_t{width} * height * sizeof(EFI_GRAPHICS_OUTPUT_BLT_PIXEL)))};
    if (pixels)
        PostConsole.graphics->Blt(PostConsole.graphics, pixels.get(), EfiBltVideoToBltBuffer, 0, 0, 0, 0, width, height,
                                  0);
    return pixels;
}

void RestoreGraphicsScreen(const EFI_GRAPHICS_OUTPUT_BLT_PIXEL* pixels, uint32_t width, uint32_t height)
{
    if (pixels) {
        SetConsoleScreenMode(EfiConsoleControlScreenGraphics);
        uint32_t currentWidth = 0;
        uint32_t currentHeight = 0;
        if (GetGraphicsResolution(currentWidth, currentHeight)) {
            if (width != 0 && height != 0 && (width != currentWidth || height != currentHeight)) {
                uint32_t wantedWidth = width;
                uint32_t wantedHeight = height;
                SetNearestGraphicsMode(wantedWidth, wantedHeight);
            }
            PostConsole.graphics->Blt(PostConsole.graphics, const_cast<EFI_GRAPHICS_OUTPUT_BLT_PIXEL*>(pixels),
                                      EfiBltBufferToVideo, 0, 0, 0, 0, width, height, 0);
        }
    }
    if (Console() && (!QuietBootShown || !PostConsole.graphics)) {
        ForgetShownTextScreen();
        ClearGraphicsScreen();
        ClearBootLogoStatus();
        DrawPostLogo();
    }
}

EFI_STATUS SetNearestGraphicsMode(uint32_t& width, uint32_t& height)
{
    auto* graphics = PostConsole.graphics;
    if (!graphics || !graphics->Mode)
        return EFI_UNSUPPORTED;
    uint32_t chosen = 0;
    uint64_t best = UINT64_MAX;
    for (uint32_t mode = 0; mode < graphics->Mode->MaxMode; ++mode) {
        size_t size = 0;
        EFI_GRAPHICS_OUTPUT_MODE_INFORMATION* info = nullptr;
        if (EFI_ERROR(graphics->QueryMode(graphics, mode, &size, &info)) || !info || size == 0) {
            FreePoolBuffer(info);
            continue;
        }
        const uint64_t distance =
            uint64_t{info->HorizontalResolution > width ? info->HorizontalResolution - width
                                                        : width - info->HorizontalResolution} +
            (info->VerticalResolution > height ? info->VerticalResolution - height : height - info->VerticalResolution);
        FreePoolBuffer(info);
        if (best == UINT64_MAX || distance <= best) {
            best = distance;
            chosen = mode;
        }
    }
    const EFI_STATUS status = graphics->SetMode(graphics, chosen);
    GetGraphicsResolution(width, height);
    return status;
}

void FillGraphicsRect(uint64_t x, uint64_t y, uint64_t width, uint64_t height, uint32_t pixel)
{
    if (!QuietBootShown || !PostConsole.graphics)
        return;
    EFI_GRAPHICS_OUTPUT_BLT_PIXEL fill{static_cast<uint8_t>(pixel), static_cast<uint8_t>(pixel >> 8),
                                       static_cast<uint8_t>(pixel >> 16), 0};
    PostConsole.graphics->Blt(PostConsole.graphics, &fill, EfiBltVideoFill, 0, 0, x, y, width, height, 0);
}

void SetConsoleScreenMode(EFI_CONSOLE_CONTROL_SCREEN_MODE mode)
{
    if (auto* control = PostConsole.consoleControl)
        control->SetMode(control, mode);
}

void DrawProgressBar(PROGRESS_BAR& bar)
{
    bar.filledWidth += bar.stepWidth;
    if (!bar.drawable || bar.filledWidth > bar.width || !bar.background || !bar.frame || !bar.fill)
        return;
    constexpr uint64_t line = 2;
    FillGraphicsRect(bar.x, bar.y, bar.width, bar.height, *bar.background);
    FillGraphicsRect(bar.x, bar.y, bar.filledWidth, bar.height, *bar.fill);
    FillGraphicsRect(bar.x, bar.y, bar.width, line, *bar.frame);
    FillGraphicsRect(bar.x, bar.y + bar.height - line, bar.width, line, *bar.frame);
    FillGraphicsRect(bar.x, bar.y, line, bar.height, *bar.frame);
    FillGraphicsRect(bar.x + bar.width - line, bar.y, line, bar.height, *bar.frame);
}

void StartPostKeyTimer()
{
    // Once a boot has begun the POST hot keys are over.
    if (PostConsole.postKeyTimer || POST_STATUS == PostPhase::Booting)
        return;
    if (!EFI_ERROR(CreateTimer(PostConsole.postKeyTimer, PostKeyTimerTick, nullptr, TimerPeriodic, PostKeyPeriod,
                               TPL_CALLBACK)))
        PostConsole.postKeyTimer.Signal();
}

EFI_STATUS CreateTimer(Event& timer, EFI_EVENT_NOTIFY notify, void* context, EFI_TIMER_DELAY kind, uint64_t period,
                       EFI_TPL tpl)
{
    EFI_STATUS status = timer.Create(notify ? EVT_TIMER | EVT_NOTIFY_SIGNAL : EVT_TIMER, notify, context, tpl);
    if (EFI_ERROR(status))
        return status;
    status = BootServices->SetTimer(timer.Get(), kind, period);
    if (EFI_ERROR(status))
        timer.Close();
    return status;
}

void CloseTimer(Event& timer)
{
    timer.Close();
}
