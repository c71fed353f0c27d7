// How wide texts are on the text screen, from the HII font's glyphs. One narrow text cell measures 19 units, so a
// double-width character measures 38.
#pragma once

#include "common/text.h"
#include "engine/forms/hii_access.h"

// In text cells.
inline uint32_t GetTextColumns(WideView text)
{
    return static_cast<uint32_t>(GetStringDisplayWidth(text) / DisplayUnitsPerCell);
}

// True for a character that takes two cells.
bool IsWideChar(char16_t character);
