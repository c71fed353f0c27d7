// Breaking and drawing UTF-16 text in a box, from the glyph advances of the label's face. Texts may carry colour
// codes, ESC "[" parameters "m", that switch the colour of what follows; the second parameter names the colour.
#pragma once

#include "common/pool.h"
#include "toolkit/graphics/canvas.h"

#include <cstdint>

enum TextLayoutMode : uint8_t {
    TEXT_ONE_LINE_WORD = 0,
    TEXT_WORD_WRAP = 1,
    TEXT_ONE_LINE_CHARACTER = 2,
    TEXT_CHARACTER_WRAP = 3,
};

enum TextPlacement : uint8_t { TEXT_PLACE_TOP = 0, TEXT_PLACE_CENTRE = 1, TEXT_PLACE_BOTTOM = 2 };

constexpr size_t MaxTextLines = 50;

struct TEXT_LAYOUT {
    gfx::Rect box;
    float spacingFactor = 1.0f;
    float extraSpacing = 4.0f;
    uint8_t mode = TEXT_WORD_WRAP;
    uint8_t placement = TEXT_PLACE_TOP;
    char16_t* copy = nullptr; // the text without its colour codes, owned
    size_t copyLength = 0;
    uint32_t* colors = nullptr; // per unit of the copy: the colour a code chose for it, 0 for the paint's own; owned
    const char16_t* source = nullptr;
    size_t sourceLength = 0;
    const gfx::Paint* paint = nullptr;
    bool cursorShown = false;
    uint16_t cursorPosition = 0;
    uint16_t lastLine = 0;
    uint64_t lineEnds[MaxTextLines] = {};
    uint64_t lineStarts[MaxTextLines] = {};
    float baselines[MaxTextLines] = {};
    uint16_t lineCount = 0;
};

// The colours that codes 30 to 45 name; any other code gives that of 30.
uint32_t TextColorForCode(uint32_t code);

// The number of units of the colour code at `at`, 0 when none starts there; the code it names goes to `code`
// (unchanged when the sequence names none).
size_t ParseColorCode(const char16_t* text, size_t at, size_t length, uint32_t& code, bool& named);

void SetTextLayoutText(TEXT_LAYOUT& layout, const char16_t* source, size_t length, const gfx::Paint* paint);
void FreeTextLayout(TEXT_LAYOUT& layout);

int32_t MeasureTextWidth(const char16_t* start, const char16_t* end, const gfx::Paint& paint);
size_t MeasureCharacterBreak(const char16_t* start, const char16_t* end, const gfx::Paint& paint, float width);
size_t MeasureWordBreak(const char16_t* start, const char16_t* end, const gfx::Paint& paint, float width);
float MeasureTextLayoutHeight(const TEXT_LAYOUT& layout);
void DrawTextLayout(TEXT_LAYOUT& layout, gfx::Canvas& canvas, const char16_t* text, size_t length,
                    const gfx::Paint& paint);
