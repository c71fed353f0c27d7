// What the POST and boot flow asks of the text screen, the POST console and the text-mode boxes. The flow reaches
// them only through these calls.
#pragma once

#include "engine/post/boot_logo_table.h"
#include "engine/post/console_setup.h"
#include "engine/text/popup_menu.h"
#include "engine/text/text_boxes.h"
#include "engine/text/text_entry_box.h"
#include "protocols/post_manager.h"

// The POST console has been set up since the driver started.
bool IsPostConsoleReady();
void SetUpPostConsole();
void ClosePostKeyTimer();

// The POST cursor follows the message area after the area moved.
void SyncPostMessageCursor();
// POST messages at the POST cursor.
EFI_STATUS WritePostText(const char16_t* text, bool newLine);
void SetTextScreenSize(size_t rows, size_t columns);
// Clears the console and what the engine thinks is shown on it.
void ResetTextScreen(uint8_t attribute);
void SetPostGraphicsMode();
void DrawTextModePostLogo();

// Text drawn as a picture on the quiet-boot logo screen.
EFI_STATUS DrawTextOnLogoScreen(const char16_t* text, size_t x, size_t y, uint32_t placement, uint32_t foreground,
                                uint32_t background);
// Sends every row of the text screen to the console again.
void RedrawTextScreen();

void DrawProgressBarStep(PROGRESS_BAR& bar);

// The engine's own variables that another driver's display services are handed.
void* LogoPlacementOverride();
void* BootLogoTableItem();
void* BootLogoTableKeyItem();
void* LanguageTableItem();
void* LanguageCountItem();

// The board's own boot picture, for the boot-flow request that asks for it.
void DrawBoardPicture();

// The engine's text-mode boxes; an answer of 0xFF means none.
EFI_STATUS ShowEngineMessageBox(const char16_t* title, const char16_t* message, uint32_t boxType, uint8_t* answer);
EFI_STATUS ShowEngineInfoBox(const char16_t* title, const char16_t* message, uint64_t seconds, void** box);
EFI_STATUS RunButtonBox(const char16_t* title, const char16_t* message, const char16_t* help, uint8_t flags,
                        uint8_t boxType, const void* buttons, uint16_t buttonsLength, const BOX_KEY* keys,
                        uint16_t keyCount, uint8_t* answer, BOX_KEY* matchedKey);
