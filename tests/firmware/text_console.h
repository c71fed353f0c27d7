// The text console, as cells. It does not draw on the display.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace sim {

struct TextMode {
    size_t columns;
    size_t rows;
};

struct TextCell {
    char16_t character = u' ';
    uint8_t attribute = 0;
};

void InstallTextConsole();

// Replaces 80 x 25, 80 x 50 and 100 x 31, and selects the first.
void SetTextModes(std::vector<TextMode> modes);

TextCell TextCellAt(size_t column, size_t row);

// Every row, each ended by a line feed.
std::u16string TextScreen();

inline bool TextScreenContains(std::u16string_view text)
{
    return TextScreen().find(text) != std::u16string::npos;
}

} // namespace sim
