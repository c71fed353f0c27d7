// The engine's text-mode boxes: frames and windows in the screen image, message boxes with buttons, boxes that end
// on a caller's keys, and the information box that a timer can close. A box never touches the screen's last row
// or column.
#pragma once

#include "protocols/post_manager.h"
#include "uefi/simple_text_input.h"

#include <cstdint>

void FillArea(int32_t column, int32_t row, int32_t width, int32_t height, uint8_t attribute);
// A row of a frame: its two corners or joints, and the line between them. The cells keep their attributes.
void DrawBoxLine(int32_t column, int32_t row, int32_t width, char16_t first, char16_t last);
// A single-line frame; the cells keep their attributes.
void DrawBoxFrame(int32_t column, int32_t row, int32_t width, int32_t height);
void DrawWindow(int32_t column, int32_t row, int32_t width, int32_t height, uint8_t attribute, bool border,
                bool shadow);

// Button modes of a message box (the low nibble of its box type).
enum BoxButtons : uint8_t {
    BoxNoButtons = 0,
    BoxOk = 1,
    BoxOkCancel = 2,
    BoxYesNo = 3,
    BoxButtonList = 4,
    BoxProgress = 5,
};

constexpr uint8_t NoAnswer = 0xFF;

struct EXIT_CONFIRM_MESSAGE;

// A box over a text record of the program's strings, with the buttons of `buttonMode`; the answer, or NoAnswer when
// the box could not be made.
uint8_t RunMessageBox(EXIT_CONFIRM_MESSAGE& text, uint8_t buttonMode);

// The answer (a button's index; Esc answers 1) in `answer` when given.
EFI_STATUS ShowEngineMessageBox(const char16_t* title, const char16_t* message, uint32_t boxType, uint8_t* answer);

// A box with the caller's buttons (string ids) or keys; a key of the list ends it without an answer and is reported.
EFI_STATUS RunButtonBox(const char16_t* title, const char16_t* message, const char16_t* help, uint8_t flags,
                        uint8_t boxType, const void* buttons, uint16_t buttonsLength, const BOX_KEY* keys,
                        uint16_t keyCount, uint8_t* answer, BOX_KEY* matchedKey);

// A box with a percentage bar that stays open between calls: open it, update its percentage (and its message), and
// close it through the handle that opening gave. An update reports a key typed meanwhile.
EFI_STATUS RunProgressBox(uint8_t operation, const char16_t* title, const char16_t* message, const char16_t* help,
                          uint8_t percentage, void** box, BOX_KEY* key);

// A box without buttons; after `seconds` (0: never) a timer takes it away. A new box replaces the one before.
EFI_STATUS ShowInfoBox(const char16_t* title, const char16_t* message, uint64_t seconds, void** box);
