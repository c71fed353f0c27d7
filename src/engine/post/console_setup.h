// The consoles as they arrive, the POST screen set up once they all have, and the graphics-output operations that
// the engine uses around the logo and the setup screens.
#pragma once

#include "common/event.h"
#include "common/pool.h"
#include "uefi/console_control.h"
#include "uefi/graphics_output.h"

enum ConsoleArrival : uint32_t {
    ArrivedGraphicsOutput = 0x01,
    ArrivedConsoleControl = 0x02,
    ArrivedTextInput = 0x04,
    ArrivedTextOutput = 0x08,
    ArrivedPointerService = 0x10,
};

struct POST_CONSOLE {
    uint32_t arrivals = 0;    // only grows
    bool screenDrawn = false; // by the arrival notifications, once a boot
    bool initialised = false; // InitPostConsole has run
    EFI_GRAPHICS_OUTPUT_PROTOCOL* graphics = nullptr;
    EFI_CONSOLE_CONTROL_PROTOCOL* consoleControl = nullptr;
    Event postKeyTimer;
};

extern POST_CONSOLE PostConsole;

// 1 in quiet boot: the logo screen, not the text POST screen.
extern uint8_t QuietBootShown;

// Watches the console-side protocols; those already there are seen at once. Returns the status of the last
// registration; a record that could not be watched stays unwatched.
EFI_STATUS RegisterConsoleNotifications();
// Stops watching, for a start-up that fails after the registration.
void CloseConsoleNotifications();

// Sets up the POST screen: text mode, password hook, logo screen or text logo, and the POST key timer.
void InitPostConsole();
void CompletePostConsole();

// The graphics output of a real display: one with a device path. Null when there is none.
void RefreshGraphicsOutput();

// Resets the console to a mode of the engine's size, or to 80 x 24 mode 0 when it has none.
EFI_STATUS RestoreTextMode();

void ClearGraphicsScreen();
// A copy of the screen in quiet boot; null otherwise.
Owned<EFI_GRAPHICS_OUTPUT_BLT_PIXEL> SaveGraphicsScreen(uint32_t& width, uint32_t& height);
void RestoreGraphicsScreen(const EFI_GRAPHICS_OUTPUT_BLT_PIXEL* pixels, uint32_t width, uint32_t height);
// The mode nearest in size (a later mode wins a tie); in and out the size wanted and got.
EFI_STATUS SetNearestGraphicsMode(uint32_t& width, uint32_t& height);
bool GetGraphicsResolution(uint32_t& width, uint32_t& height);
void FillGraphicsRect(uint64_t x, uint64_t y, uint64_t width, uint64_t height, uint32_t pixel);
void SetConsoleScreenMode(EFI_CONSOLE_CONTROL_SCREEN_MODE mode);

struct PROGRESS_BAR;
void DrawProgressBar(PROGRESS_BAR& bar);

void StartPostKeyTimer();

// A timer in units of 100 ns, with a notify function or without one; a timer that cannot be set is closed again.
EFI_STATUS CreateTimer(Event& timer, EFI_EVENT_NOTIFY notify, void* context, EFI_TIMER_DELAY kind, uint64_t period,
                       EFI_TPL tpl);
void CloseTimer(Event& timer);
