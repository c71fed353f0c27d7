#include "engine/text/text_output.h"

#include "common/format.h"
#include "engine/text/display_width.h"
#include "engine/text/text_screen.h"
#include "uefi/hii_font.h"

#include <algorithm>
#include <array>

namespace {

constexpr char16_t Escape = 0x1B;
constexpr size_t EscapeLongest = 11; // ESC, '[' and at most nine more before the 'm'

constexpr std::array<uint8_t, 8> ANSI_FOREGROUND_CODES = {30, 34, 32, 36, 31, 35, 33, 37};
constexpr std::array<uint8_t, 8> ANSI_BACKGROUND_CODES = {40, 44, 42, 46, 41, 45, 43, 47};

uint8_t ColourIndex(const std::array<uint8_t, 8>& codes, uint8_t code)
{
    const auto found = std::find(codes.begin(), codes.end(), code);
    return found == codes.end() ? 0 : static_cast<uint8_t>(found - codes.begin());
}

bool StartsEscape(WideView text)
{
    return text.size() >= 2 && text[0] == Escape && text[1] == u'[';
}

bool IsLineBreak(char16_t c)
{
    return c == u'\r' || c == u'\n';
}

// The length of the break at the start of the text: 2 for CR LF.
size_t BreakLength(WideView text)
{
    return text.size() >= 2 && text[0] == u'\r' && text[1] == u'\n' ? 2 : 1;
}

} // namespace

size_t ParseAnsiColorEscape(WideView text, ANSI_COLOR_ESCAPE& escape)
{
    escape = {};
    if (!StartsEscape(text))
        return 0;
    const size_t close = text.substr(0, EscapeLongest).find(u'm');
    if (close == WideView::npos)
        return 0;
    std::optional<uint8_t> fields[3];
    size_t count = 0;
    std::optional<uint8_t> current;
    for (size_t i = 2; i <= close; ++i) {
        const char16_t c = text[i];
        if (IsDigit(c)) {
            current = static_cast<uint8_t>(current.value_or(0) * 10 + (c - u'0'));
        } else if (c == u';' || c == u'm') {
            if (count < 3)
                fields[count++] = current;
            current.reset();
        } else {
            return 0;
        }
    }
    // The last number is the background; those before it bright and foreground.
    if (count >= 1)
        escape.background = fields[count - 1];
    if (count >= 2)
        escape.bright = fields[0];
    if (count >= 3)
        escape.foreground = fields[1];
    return close;
}

uint8_t ApplyColorEscape(uint8_t attribute, const ANSI_COLOR_ESCAPE& escape)
{
    if (!escape.bright && !escape.foreground && !escape.background)
        return attribute;
    if (escape.background)
        attribute =
            static_cast<uint8_t>((attribute & 0x0F) | ColourIndex(ANSI_BACKGROUND_CODES, *escape.background) << 4);
    if (escape.foreground)
        attribute = static_cast<uint8_t>((attribute & 0xF0) | ColourIndex(ANSI_FOREGROUND_CODES, *escape.foreground));
    if (escape.bright)
        attribute = static_cast<uint8_t>((attribute & ~0x08) | (*escape.bright << 3 & 0xFF));
    return attribute;
}

void WriteTextAt(int32_t column, int32_t row, WideView text, uint8_t attribute)
{
    TEXT_SCREEN_BUFFER* screen = TextScreen.drawn.get();
    if (!screen || row < 0 || row >= TextScreen.rows || text.empty())
        return;
    const uint32_t width = GetTextColumns(text);
    if (width == 0)
        return;
    const int64_t start = TextScreen.CellOf(column, row);
    const auto inBuffer = [](int64_t cell) { return cell >= 0 && cell < static_cast<int64_t>(TextScreenCells); };
    if (attribute != 0) {
        for (int64_t cell = std::max<int64_t>(start, 0); cell < start + width && inBuffer(cell); ++cell)
            screen->Attributes[cell] = attribute;
    }
    uint8_t current = attribute;
    int64_t cell = start;
    for (size_t i = 0; i < text.size() && cell < static_cast<int64_t>(TextScreenCells); ++i) {
        const char16_t c = text[i];
        if (c == NARROW_CHAR || c == WIDE_CHAR)
            continue;
        if (c == Escape) {
            ANSI_COLOR_ESCAPE escape;
            if (const size_t close = ParseAnsiColorEscape(text.substr(i), escape)) {
                current = ApplyColorEscape(attribute, escape);
                i += close;
                continue;
            }
        }
        if (inBuffer(cell)) {
            screen->Characters[cell] = c;
            if (current != 0)
                screen->Attributes[cell] = current;
        }
        cell += IsWideChar(c) ? 2 : 1;
    }
}

size_t GetFittingLength(WideView text, int32_t columns)
{
    uint32_t used = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        used += GetTextColumns(text.substr(i, 1));
        if (columns < 0 || used > static_cast<uint32_t>(columns))
            return i;
    }
    return text.size();
}

void WriteAlignedText(int32_t start, int32_t end, int32_t row, uint8_t alignment, WideView text, uint8_t attribute)
{
    const auto width = static_cast<int32_t>(GetTextColumns(text));
    if (alignment == static_cast<uint8_t>(TextAlignment::Right)) {
        if (width < end && end - width >= start)
            start = end - width;
    } else if (alignment == static_cast<uint8_t>(TextAlignment::Centre)) {
        if (width < end - start)
            start += (end - width - start) / 2;
        else
            text = text.substr(0, GetFittingLength(text, end - start));
    }
    WriteTextAt(start, row, text, attribute);
}

namespace {

// Keeps the last colour escape of a line in `carried`, which stays as it was when the line has none; false when
// the copy cannot be made.
bool CopyLastColorEscape(WideView line, WideString& carried)
{
    for (size_t at = line.rfind(Escape); at != WideView::npos;) {
        ANSI_COLOR_ESCAPE escape;
        if (const size_t close = ParseAnsiColorEscape(line.substr(at), escape)) {
            carried = WideString::Copy(line.substr(at, close + 1));
            return static_cast<bool>(carried);
        }
        at = at == 0 ? WideView::npos : line.rfind(Escape, at - 1);
    }
    return true;
}

} // namespace

WideString WrapText(WideView text, uint16_t width, uint16_t& lineCount)
{
    lineCount = 0;
    WideString lines = WideString::Copy(u"");
    WideString carried; // the last colour escape seen, for the lines after it
    bool ok = static_cast<bool>(lines);
    const auto emit = [&](WideView line) {
        if (carried && !StartsEscape(line))
            ok = ok && lines.Append(carried.View());
        ok = ok && lines.Append(line) && lines.Append(u'\n');
        ++lineCount;
        ok = ok && CopyLastColorEscape(line, carried);
    };

    while (!text.empty()) {
        const size_t breakAt = std::find_if(text.begin(), text.end(), IsLineBreak) - text.begin();
        WideView rest = text.substr(0, breakAt);
        text = breakAt < text.size() ? text.substr(breakAt + BreakLength(text.substr(breakAt))) : WideView{};
        do {
            if (GetTextColumns(rest) <= width) {
                emit(rest);
                break;
            }
            // A line takes one character at least, so that wrapping always ends.
            const size_t fit = std::max<size_t>(GetFittingLength(rest, width), 1);
            size_t space = fit - 1;
            while (space >= 1 && rest[space] != u' ')
                --space;
            if (space >= 1) {
                emit(rest.substr(0, space));
                rest = rest.substr(space + 1);
            } else {
                emit(rest.substr(0, fit));
                rest = rest.substr(fit);
            }
        } while (!rest.empty());
    }
    if (!ok) {
        lineCount = 0;
        return {};
    }
    return lines;
}

void PrintWrappedText(int32_t column, int32_t row, int32_t width, uint16_t maxLines, WideView text, uint8_t attribute)
{
    uint16_t count = 0;
    const WideString lines = WrapText(text, static_cast<uint16_t>(std::clamp(width, 0, 0xFFFF)), count);
    WideView rest = lines.View();
    for (uint16_t i = 0; i < count && i < maxLines; ++i) {
        const size_t end = rest.find(u'\n');
        WriteTextAt(column, row + i, rest.substr(0, end), attribute);
        rest = rest.substr(end + 1);
    }
}

WideString StripColorCodes(WideView text)
{
    WideString stripped = WideString::Copy(u"");
    for (size_t i = 0; i < text.size() && stripped;) {
        const WideView rest = text.substr(i);
        const bool escaped = StartsEscape(rest);
        const bool spelled = rest.starts_with(u"\\x1b[");
        if (escaped || spelled) {
            const size_t close = rest.find(u'm');
            if (close == WideView::npos)
                break;
            i += close + 1;
            continue;
        }
        if (!stripped.Append(text[i]))
            return {};
        ++i;
    }
    return stripped;
}

int64_t ParseNumber(WideView text, uint8_t mode)
{
    int64_t value = 0;
    bool negative = false;
    if (mode == static_cast<uint8_t>(NumberBase::SignedDecimal) && text.starts_with(u'-')) {
        negative = true;
        text.remove_prefix(1);
    } else if (mode != static_cast<uint8_t>(NumberBase::Decimal) &&
               mode != static_cast<uint8_t>(NumberBase::Hexadecimal)) {
        if (mode != static_cast<uint8_t>(NumberBase::SignedDecimal))
            return 0;
    }
    const bool hexadecimal = mode == static_cast<uint8_t>(NumberBase::Hexadecimal);
    for (const char16_t c : text) {
        const int digit = hexadecimal ? HexDigitValue(c) : IsDigit(c) ? c - u'0' : -1;
        if (digit < 0)
            break;
        value = static_cast<int64_t>(static_cast<uint64_t>(value) * (hexadecimal ? 16 : 10) + digit);
    }
    return negative ? -value : value;
}

char16_t* FormatTwoDigits(uint32_t number, std::span<char16_t, 10> buffer)
{
    FormatWideString(buffer, number > 9 ? u"%d" : u"0%d", number);
    return buffer.data();
}
