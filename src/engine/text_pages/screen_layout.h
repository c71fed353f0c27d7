// The two screen layouts of the text-mode setup: where each frame of a page lies, in which colours, and where the
// values of questions start. One layout is current; SelectScreenLayout picks it by the console's size.
#pragma once

#include "engine/forms/controls/frame_layout.h"

#include <array>
#include <span>

constexpr size_t FramesPerPage = 6;
using FrameLayoutTable = std::array<FRAME_LAYOUT, FramesPerPage>;

extern const FrameLayoutTable NarrowScreenFrames; // 80 x 24
extern const FrameLayoutTable WideScreenFrames;   // 100 x 31

// The table of the current layout; the layout constants are in ScreenLayout.
extern const FrameLayoutTable* CurrentFrameLayouts;

// Puts the console back into the engine's text mode and takes the layout of its width.
void SelectScreenLayout();
// The same choice for a screen whose mode is already set.
void ChooseLayoutForColumns(uint16_t columns);

// The first record of the current table with that kind; null when there is none.
const FRAME_LAYOUT* FindFrameLayout(uint32_t kind);
