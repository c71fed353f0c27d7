// How wide texts are on the text screen, from the HII font's glyphs. One narrow text cell measures 19 units, so a
// double-width character measures 38.
#pragma once

#include "common/text.h"

constexpr uint32_t DisplayUnitsPerCell = 19;

// In display units; 0 for a null text, and the width so far when a glyph cannot be looked up.
uint32_t GetStringDisplayWidth(WideView text);

// In text cells.
inline uint32_t GetTextColumns(WideView text)
{
    return GetStringDisplayWidth(text) / DisplayUnitsPerCell;
}

// True for a character that takes two cells.
bool IsWideChar(char16_t character);
