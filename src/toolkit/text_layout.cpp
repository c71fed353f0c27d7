#include "toolkit/text_layout.h"

#include "toolkit/graphics/typeface.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

constexpr char16_t Escape = 0x1B;
constexpr size_t CodeWindow = 8; // "m" must come within this many units after the introducer

constexpr std::array<uint32_t, 16> TextColorCodeTable{
    0xFF000000, 0xFFFF0037, 0xFF178918, 0xFFFFF100, 0xFF5BEBE5, 0xFFF421CC, 0xFF08E0E0, 0xFF9E9E9E,
    0xFF101010, 0xFF1010FF, 0xFF10FF10, 0xFF10FFFF, 0xFFFF1010, 0xFFFF10F0, 0xFFFFFF10, 0xFFFFFFFF,
};

bool IsHighSurrogate(char16_t unit)
{
    return unit >= 0xD800 && unit <= 0xDBFF;
}

bool IsLowSurrogate(char16_t unit)
{
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

bool IsWhite(char16_t unit)
{
    return unit >= 1 && unit <= 32;
}

// A pair of surrogates is one character only when both lie inside the text.
uint32_t CharacterAt(const char16_t* p, const char16_t* end, size_t& units)
{
    if (IsHighSurrogate(p[0]) && p + 1 < end && IsLowSurrogate(p[1])) {
        units = 2;
        return 0x10000 + ((uint32_t(p[0]) - 0xD800) << 10) + (uint32_t(p[1]) - 0xDC00);
    }
    units = 1;
    return p[0];
}

// The pen advance of one character after another, in 16.16, with the hinter's side-bearing correction.
struct Advancer {
    const gfx::Paint& paint;
    int32_t previousRsb = 0;

    int64_t Next(uint32_t character)
    {
        if (!paint.typeface)
            return 0;
        const gfx::GlyphMetrics m = paint.typeface->Measure(character, paint.textSize);
        const int64_t step = int64_t(m.advance) + (int64_t((m.lsbDelta - previousRsb + 32) >> 6) << 16);
        previousRsb = m.rsbDelta;
        return step;
    }
};

float LineHeight(const TEXT_LAYOUT& layout, const gfx::Paint& paint)
{
    return paint.textSize * layout.spacingFactor + layout.extraSpacing;
}

size_t NextLine(uint8_t mode, const char16_t* start, const char16_t* end, const gfx::Paint& paint, float width)
{
    return mode == TEXT_ONE_LINE_CHARACTER || mode == TEXT_CHARACTER_WRAP
               ? MeasureCharacterBreak(start, end, paint, width)
               : MeasureWordBreak(start, end, paint, width);
}

size_t CountLines(uint8_t mode, const char16_t* text, size_t length, const gfx::Paint& paint, float width)
{
    size_t lines = 0;
    for (size_t at = 0; at < length;) {
        const size_t taken = NextLine(mode, text + at, text + length, paint, width);
        if (taken == 0)
            break;
        at += taken;
        ++lines;
    }
    return lines;
}

void DrawTextCursor(const TEXT_LAYOUT& layout, gfx::Canvas& canvas, const gfx::Paint& paint, const char16_t* text,
                    size_t lineStart, float startX, float baseline)
{
    if (!layout.cursorShown)
        return;
    const size_t cursor = layout.cursorPosition;
    const float lineHeight = LineHeight(layout, paint);
    if (cursor > 0 && cursor <= layout.copyLength && (text[cursor - 1] == u'\n' || text[cursor - 1] == u' ')) {
        for (size_t k = 0; k < layout.lineCount; ++k) {
            if (layout.lineEnds[k] + 1 == cursor) {
                const float y = layout.baselines[k] + lineHeight;
                canvas.DrawLine(startX, y, startX, y - 16, paint);
                return;
            }
        }
    }
    const size_t from = std::min(lineStart, layout.copyLength);
    const size_t to = std::clamp(cursor, from, layout.copyLength);
    const float x = startX + float(MeasureTextWidth(text + from, text + to, paint));
    canvas.DrawLine(x, baseline, x, baseline - 16, paint);
}

} // namespace

uint32_t TextColorForCode(uint32_t code)
{
    return code >= 30 && code <= 45 ? TextColorCodeTable[code - 30] : TextColorCodeTable[0];
}

size_t ParseColorCode(const char16_t* text, size_t at, size_t length, uint32_t& code, bool& named)
{
    named = false;
    size_t introducer = 0;
    if (at + 1 < length && text[at] == Escape && text[at + 1] == u'[')
        introducer = 2;
    else if (at + 4 < length && text[at] == u'\\' && text[at + 1] == u'x' && text[at + 2] == u'1' &&
             text[at + 3] == u'b' && text[at + 4] == u'[')
        introducer = 5;
    if (introducer == 0)
        return 0;
    const size_t first = at + introducer;
    size_t end = first;
    while (end < length && end < first + CodeWindow && text[end] != u'm' && text[end] != 0)
        ++end;
    if (end >= length || text[end] != u'm')
        return 0;
    // The second parameter, between the first and the second ';', names the colour.
    size_t separators = 0;
    uint32_t value = 0;
    bool digits = false;
    for (size_t i = first; i < end; ++i) {
        if (text[i] == u';') {
            if (++separators == 2)
                break;
            value = 0;
            digits = false;
        } else if (separators == 1 && text[i] >= u'0' && text[i] <= u'9') {
            value = value * 10 + uint32_t(text[i] - u'0');
            digits = true;
        }
    }
    if (separators >= 2) {
        code = digits ? value : 0;
        named = true;
    }
    return end + 1 - at;
}

void FreeTextLayout(TEXT_LAYOUT& layout)
{
    FreePoolAndNull(layout.copy);
    FreePoolAndNull(layout.colors);
    layout.copyLength = 0;
}

// The copy and its colours come from one walk, so that drawing colours exactly the units that were kept.
void SetTextLayoutText(TEXT_LAYOUT& layout, const char16_t* source, size_t length, const gfx::Paint* paint)
{
    layout.source = source;
    layout.sourceLength = length;
    layout.paint = paint;
    FreeTextLayout(layout);
    if (!source || length == 0)
        return;
    auto* copy = static_cast<char16_t*>(AllocZeroedPool((length + 1) * sizeof(char16_t)));
    auto* colors = static_cast<uint32_t*>(AllocZeroedPool((length + 1) * sizeof(uint32_t)));
    if (!copy || !colors) {
        FreePoolBuffer(copy);
        FreePoolBuffer(colors);
        return;
    }
    size_t kept = 0;
    uint32_t color = 0;
    for (size_t i = 0; i < length && source[i] != 0;) {
        uint32_t code = 0;
        bool named = false;
        if (const size_t skipped = ParseColorCode(source, i, length, code, named)) {
            if (named)
                color = TextColorForCode(code);
            i += skipped;
            continue;
        }
        colors[kept] = color;
        copy[kept++] = source[i++];
    }
    layout.copy = copy;
    layout.colors = colors;
    layout.copyLength = kept;
}

int32_t MeasureTextWidth(const char16_t* start, const char16_t* end, const gfx::Paint& paint)
{
    Advancer advancer{paint};
    int64_t sum = 0;
    for (const char16_t* p = start; p < end;) {
        size_t units = 1;
        sum += advancer.Next(CharacterAt(p, end, units));
        p += units;
    }
    return int32_t(float(sum) * (1.0f / 65536));
}

size_t MeasureCharacterBreak(const char16_t* start, const char16_t* end, const gfx::Paint& paint, float width)
{
    const int64_t limit = int64_t(width * 65536);
    Advancer advancer{paint};
    int64_t sum = 0;
    for (const char16_t* p = start; p < end;) {
        size_t units = 1;
        sum += advancer.Next(CharacterAt(p, end, units));
        p += units;
        if (sum >= limit)
            return size_t(p - start);
    }
    return size_t(end - start);
}

size_t MeasureWordBreak(const char16_t* start, const char16_t* end, const gfx::Paint& paint, float width)
{
    const size_t length = size_t(end - start);
    size_t bound = length;
    for (size_t i = 0; i < length && start[i] != 0; ++i) {
        if (start[i] == u'\n') {
            bound = i + 1;
            break;
        }
    }
    const int64_t limit = int64_t(width * 65536);
    Advancer advancer{paint};
    int64_t sum = 0;
    size_t wordStart = 0;
    size_t result = length;
    for (size_t i = 0; i < length;) {
        const char16_t unit = start[i];
        if (!IsWhite(unit) && (i == 0 || IsWhite(start[i - 1])))
            wordStart = i;
        size_t units = 1;
        sum += advancer.Next(CharacterAt(start + i, end, units));
        if (sum > limit) {
            if (IsWhite(unit)) {
                size_t j = i + units;
                while (j < length && IsWhite(start[j]))
                    ++j;
                result = j;
            } else if (wordStart > 0) {
                result = wordStart;
            } else {
                result = i == 0 ? units : i;
            }
            break;
        }
        i += units;
    }
    return std::min(result, bound);
}

float MeasureTextLayoutHeight(const TEXT_LAYOUT& layout)
{
    const float width = layout.box.right - layout.box.left;
    if (!(width > 0) || !layout.paint || !layout.copy)
        return 0;
    const size_t lines = CountLines(layout.mode == TEXT_CHARACTER_WRAP ? TEXT_CHARACTER_WRAP : TEXT_WORD_WRAP,
                                    layout.copy, layout.copyLength, *layout.paint, width);
    return float(lines) * LineHeight(layout, *layout.paint);
}

void DrawTextLayout(TEXT_LAYOUT& layout, gfx::Canvas& canvas, const char16_t* text, size_t length,
                    const gfx::Paint& paint)
{
    const float width = layout.box.right - layout.box.left;
    layout.lineCount = 0;
    if (!(width > 0) || length == 0 || !text || !paint.typeface)
        return;
    gfx::Paint local = paint;
    const uint32_t* colors = text == layout.copy ? layout.colors : nullptr;
    const gfx::FontMetrics metrics = paint.typeface->Metrics(paint.textSize);
    const float startX = layout.box.left;
    const float lineHeight = LineHeight(layout, paint);
    const bool wraps = layout.mode == TEXT_WORD_WRAP || layout.mode == TEXT_CHARACTER_WRAP;
    const float block = wraps && layout.placement != TEXT_PLACE_TOP
                            ? float(CountLines(layout.mode, text, length, paint, width)) * lineHeight
                            : lineHeight;
    const float boxHeight = layout.box.bottom - layout.box.top;
    const float offset = layout.placement == TEXT_PLACE_CENTRE   ? (boxHeight - block) * 0.5f
                         : layout.placement == TEXT_PLACE_BOTTOM ? boxHeight - block
                                                                 : 0;
    const bool byWords = layout.mode == TEXT_ONE_LINE_WORD || layout.mode == TEXT_WORD_WRAP;
    float baseline = layout.box.top + offset - metrics.ascent;
    bool cursorDrawn = false;
    size_t at = 0;
    for (uint16_t line = 0;; ++line) {
        const size_t taken = NextLine(layout.mode, text + at, text + length, paint, width);
        if (taken == 0)
            break;
        const size_t lineEnd = at + taken;
        const float drawnBaseline = std::trunc(baseline);
        if (layout.lineCount < MaxTextLines) {
            const char16_t last = text[lineEnd - 1];
            const bool trimmed = last == u'\n' || (last == u' ' && lineEnd != length);
            layout.lineStarts[layout.lineCount] = at;
            layout.lineEnds[layout.lineCount] = lineEnd - (trimmed ? 1 : 0);
            layout.baselines[layout.lineCount] = drawnBaseline;
            ++layout.lineCount;
        }
        layout.lastLine = line;
        if (drawnBaseline + metrics.descent + metrics.leading > 0) {
            float x = startX;
            bool lineFeedSeen = false;
            for (size_t i = at; i < lineEnd;) {
                size_t units = 1;
                uint32_t character = CharacterAt(text + i, text + lineEnd, units);
                if (byWords && (character == u'\t' || character == u'\r' || (character == u'\n' && !lineFeedSeen))) {
                    lineFeedSeen = lineFeedSeen || character == u'\n';
                    character = u' ';
                }
                local.color = colors && colors[i] ? colors[i] : paint.color;
                canvas.DrawGlyph(character, x, drawnBaseline, local);
                const char16_t unit[2] = {char16_t(character), 0};
                x += float(character > 0xFFFF ? MeasureTextWidth(text + i, text + i + units, paint)
                                              : MeasureTextWidth(unit, unit + 1, paint));
                i += units;
            }
        }
        const size_t total = byWords ? lineEnd : 0;
        if (layout.cursorShown && !cursorDrawn && total >= layout.cursorPosition) {
            DrawTextCursor(layout, canvas, paint, text, at, startX, drawnBaseline);
            cursorDrawn = true;
        }
        at = lineEnd;
        if (!wraps || at >= length || size_t(line) + 1 >= MaxTextLines)
            break;
        baseline += lineHeight;
        // A line that would begin below the box is not drawn.
        if (std::trunc(baseline) + metrics.ascent >= layout.box.bottom)
            break;
    }
    if (text[length - 1] == u'\n' && layout.lineCount > 0 && layout.lineCount < MaxTextLines) {
        layout.baselines[layout.lineCount] = layout.baselines[layout.lineCount - 1] + lineHeight;
        layout.lineStarts[layout.lineCount] = layout.lineEnds[layout.lineCount] = length;
        ++layout.lineCount;
    }
}
