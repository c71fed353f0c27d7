// Text placed into the text screen image: at a cell, aligned between columns, wrapped, with colour escapes
// ESC "[" bright ";" foreground ";" background "m" that change the attribute for the characters after them.
#pragma once

#include "common/text.h"

#include <optional>

enum class TextAlignment : uint8_t { Centre = 0, Left = 1, Right = 2 };

// Puts the text at a cell; cells run on into the next row and stop at the end of the buffer. An attribute of 0
// keeps the cells' own. Rows are not marked dirty.
void WriteTextAt(int32_t column, int32_t row, WideView text, uint8_t attribute);

// Places the text between two columns: centred, right-aligned, or (any other alignment) left.
void WriteAlignedText(int32_t start, int32_t end, int32_t row, uint8_t alignment, WideView text, uint8_t attribute);

// Wraps the text to a width and writes at most `maxLines` of its lines one below the other.
void PrintWrappedText(int32_t column, int32_t row, int32_t width, uint16_t maxLines, WideView text, uint8_t attribute);

// The lines of the text at most `width` cells wide, each ended by a line feed; breaks at a space where it can.
// A colour escape of an earlier line is repeated at the start of each later line. Null when out of memory.
WideString WrapText(WideView text, uint16_t width, uint16_t& lineCount);

// How many leading characters fit into the columns.
size_t GetFittingLength(WideView text, int32_t columns);

WideString StripColorCodes(WideView text);

struct ANSI_COLOR_ESCAPE {
    std::optional<uint8_t> bright;
    std::optional<uint8_t> foreground;
    std::optional<uint8_t> background;
};

// The position of the escape's closing 'm' when the text starts with a complete escape, else 0.
size_t ParseAnsiColorEscape(WideView text, ANSI_COLOR_ESCAPE& escape);

// The attribute that an escape makes of the attribute a text was given.
uint8_t ApplyColorEscape(uint8_t attribute, const ANSI_COLOR_ESCAPE& escape);

enum class NumberBase : uint8_t { Decimal = 10, Hexadecimal = 16, SignedDecimal = 32 };

// Reads up to the first character that is no digit of the base.
int64_t ParseNumber(WideView text, uint8_t mode);

// "%d" above 9, else "0%d".
char16_t* FormatTwoDigits(uint32_t number, std::span<char16_t, 10> buffer);
