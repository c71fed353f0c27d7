// The scrolling area of POST messages. Until the logo screen shows it, messages only go into the screen image.
#pragma once

#include "common/text.h"

struct POST_TEXT_AREA {
    uint16_t left = 0;
    uint16_t top = 0;
    uint16_t cursorRow = 0;
    uint16_t cursorColumn = 0;
    uint16_t bottom = 31; // the last row that messages use
    uint16_t right = 100; // the column where a message line ends
    bool shown = false;
    uint8_t attribute = 0;
};

extern POST_TEXT_AREA PostTextArea;

// Writes a message at the cursor. With `asLine` the message ends its line, and the next starts at the left column.
void WritePostMessage(WideView text, bool asLine);

void ScrollPostText();

// Moves the messages so far to start at a row, and shows them from now on.
void ShowPostTextArea(uint16_t firstRow);

// Re-lays the rows above the cursor for a narrower screen.
void RepackTextRows(uint16_t newColumns);
