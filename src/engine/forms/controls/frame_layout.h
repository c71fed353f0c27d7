// Where the text-mode pages put their frames, and the constants that the controls inside them lay out by.
#pragma once

#include "engine/forms/controls/ui_object.h"

#include <cstdint>

enum FRAME_KIND : uint32_t {
    FrameMain = 0,
    FrameTitle = 1,
    FrameHelp = 2,
    FrameKeyHelp = 3,
    FrameMenuLine = 4,
    FrameStatusLine = 5,
};

// One row of a screen layout table.
struct FRAME_LAYOUT {
    uint32_t kind;
    uint8_t shown;
    uint8_t border;
    uint16_t reserved;
    uint8_t width;
    uint8_t height;
    uint8_t top;
    uint8_t left;
    uint8_t foreground;
    uint8_t background;
    uint8_t reserved2[6];
};
static_assert(sizeof(FRAME_LAYOUT) == 20);

// The columns a page's controls are laid out by; the 100-column layout moves the value column.
struct SCREEN_LAYOUT_CONSTANTS {
    uint16_t frameMargin = 2;        // kept free at a frame's left
    uint16_t valueColumnOffset = 24; // where a question's value starts, from the control's left column
    uint16_t promptGap = 2;          // between prompt and value
};

extern SCREEN_LAYOUT_CONSTANTS ScreenLayout;

// A frame of a page: a part of the screen with the controls that it shows.
struct FRAME_OBJECT : UI_OBJECT {
    FRAME_LAYOUT layout;
    uint16_t ownerPage;
    uint32_t controlCount;
    uint32_t focusIndex; // all ones for none
    UI_OBJECT** controls;
    char16_t* blankLine;
    uint8_t scrollBarShown;
    uint32_t firstVisible;
    uint32_t lastVisible;
};
