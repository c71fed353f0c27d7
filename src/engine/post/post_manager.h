// The engine's POST_MANAGER_PROTOCOL and LOGO_INVALIDATE_PROTOCOL, on the engine handle. The engine calls its own
// boxes through the installed table, so that the graphical versions that the front end puts in are the ones shown.
#pragma once

#include "protocols/post_manager.h"

extern POST_MANAGER_PROTOCOL PostManager;
extern EFI_HANDLE EngineHandle;

// The POST manager first; the logo protocol only when that succeeded. A failure leaves nothing installed.
EFI_STATUS InstallEngineProtocols();
void UninstallEngineProtocols();

// The engine's one progress bar.
struct PROGRESS_BAR {
    uint64_t x;
    uint64_t y;
    uint64_t width;
    uint64_t height;
    uint32_t* background;
    uint32_t* frame;
    uint32_t* fill;
    uint64_t stepWidth;
    uint64_t filledWidth;
    uint8_t drawable; // the logo screen is up
    uint8_t started;
};

extern PROGRESS_BAR ProgressBar;

// POST messages: the cursor and the attribute.
struct PostCursor {
    uint64_t column;
    uint64_t row;
};
extern PostCursor PostMessageCursor;
extern uint8_t PostMessageAttribute;

// The cursor to the top left of the window.
void ResetPostMessageWindow();

// Hands the shared items to another driver's display services; an error when there is none.
EFI_STATUS ConnectSharedDataProtocol();

EFI_STATUS PrintPostLine(const char16_t* text);
EFI_STATUS ShowPostMessageBox(const char16_t* title, const char16_t* message, uint32_t boxType, uint8_t* result);
EFI_STATUS ShowButtonBox(const char16_t* title, const char16_t* message, const char16_t* help, uint8_t flags,
                         uint8_t boxType, const void* buttons, uint16_t buttonsLength, const BOX_KEY* keys,
                         uint16_t keyCount, uint8_t* answer, BOX_KEY* matchedKey);
EFI_STATUS InvalidateBootLogo();
