#include "engine/text/post_text_area.h"

#include "engine/text/display_width.h"
#include "engine/text/text_output.h"
#include "engine/text/text_screen.h"
#include "uefi/simple_text_output.h"

#include <algorithm>

POST_TEXT_AREA PostTextArea;

namespace {

bool IsLineBreak(char16_t c)
{
    return c == u'\r' || c == u'\n';
}

// Copies the cells of one row range to another row, clipped to the buffer.
void CopyRowCells(uint16_t from, uint16_t to, size_t firstColumn, size_t endColumn)
{
    TEXT_SCREEN_BUFFER& screen = *TextScreen.drawn;
    for (size_t column = firstColumn; column < endColumn; ++column) {
        const int64_t source = TextScreen.CellOf(static_cast<int64_t>(column), from);
        const int64_t target = TextScreen.CellOf(static_cast<int64_t>(column), to);
        if (source < 0 || target < 0 || source >= int64_t{TextScreenCells} || target >= int64_t{TextScreenCells})
            continue;
        screen.Characters[target] = screen.Characters[source];
        screen.Attributes[target] = screen.Attributes[source];
    }
}

void BlankRow(uint16_t row, bool resetAttribute)
{
    for (size_t column = 0; column < TextScreen.columns; ++column) {
        const int64_t cell = TextScreen.CellOf(static_cast<int64_t>(column), row);
        if (cell >= int64_t{TextScreenCells})
            return;
        TextScreen.drawn->Characters[cell] = u' ';
        if (resetAttribute)
            TextScreen.drawn->Attributes[cell] = EFI_LIGHTGRAY;
    }
}

} // namespace

void ScrollPostText()
{
    POST_TEXT_AREA& area = PostTextArea;
    if (!TextScreen.drawn || area.top >= area.bottom)
        return;
    const uint16_t bottom = std::min<uint16_t>(area.bottom, static_cast<uint16_t>(TextScreen.rows - 1));
    const size_t right = std::min<size_t>(area.right, TextScreen.columns);
    for (uint16_t row = area.top; row < bottom; ++row)
        CopyRowCells(static_cast<uint16_t>(row + 1), row, area.left, right);
    for (size_t column = area.left; column < right; ++column) {
        const int64_t cell = TextScreen.CellOf(static_cast<int64_t>(column), bottom);
        if (cell < int64_t{TextScreenCells})
            TextScreen.drawn->Characters[cell] = u' ';
    }
}

void WritePostMessage(WideView text, bool asLine)
{
    POST_TEXT_AREA& area = PostTextArea;
    if (asLine && area.cursorRow > area.bottom) {
        ScrollPostText();
        area.cursorRow = area.bottom;
        area.cursorColumn = area.left;
    }
    const int32_t width = asLine ? area.right : TextScreen.columns;
    uint16_t lines = 0;
    while (!text.empty()) {
        const size_t end = std::find_if(text.begin(), text.end(), IsLineBreak) - text.begin();
        WideView segment = text.substr(0, end);
        while (true) {
            if (asLine && area.cursorRow + lines >= TextScreen.rows) {
                ScrollPostText();
                area.cursorRow = static_cast<uint16_t>(std::max(0, TextScreen.rows - 1 - lines));
            }
            size_t fit = GetFittingLength(segment, width - area.cursorColumn);
            // A segment that cannot start here starts on the next line; one that fits nowhere gives a character.
            if (fit == 0 && !segment.empty() && area.cursorColumn == 0)
                fit = 1;
            const WideView written = segment.substr(0, fit);
            WriteTextAt(area.cursorColumn, area.cursorRow + lines, written, area.attribute);
            area.cursorColumn = static_cast<uint16_t>(area.cursorColumn + GetTextColumns(written));
            if (fit >= segment.size())
                break;
            segment = segment.substr(fit);
            area.cursorColumn = 0;
            ++lines;
        }
        if (end >= text.size())
            break;
        const size_t breakLength = text.substr(end).starts_with(u"\r\n") ? 2 : 1;
        text = text.substr(end + breakLength);
        area.cursorColumn = 0;
        ++lines;
    }
    if (area.shown) {
        MarkRowsDirty(area.top, static_cast<uint16_t>(area.cursorRow + lines));
        FlushScreenBuffer();
    }
    if (asLine) {
        area.cursorColumn = area.left;
        area.cursorRow = std::min<uint16_t>(static_cast<uint16_t>(area.cursorRow + lines + 1), TextScreen.rows);
    } else {
        if (area.cursorColumn > TextScreen.columns)
            area.cursorColumn = static_cast<uint16_t>(area.cursorColumn % TextScreen.columns);
        area.cursorRow = static_cast<uint16_t>(area.cursorRow + lines);
        if (area.cursorRow > area.bottom) {
            ScrollPostText();
            area.cursorRow = area.bottom;
        }
    }
}

void ShowPostTextArea(uint16_t firstRow)
{
    POST_TEXT_AREA& area = PostTextArea;
    if (!TextScreen.drawn)
        return;
    if (!area.shown) {
        firstRow = std::min<uint16_t>(firstRow, static_cast<uint16_t>(TextScreen.rows - 1));
        const uint16_t cursorRow = std::min<uint16_t>(area.cursorRow, static_cast<uint16_t>(TextScreen.rows - 1));
        uint16_t top = std::min(area.top, cursorRow);
        uint16_t count = static_cast<uint16_t>(cursorRow - top + 1);
        const auto room = static_cast<uint16_t>(TextScreen.rows - firstRow);
        if (count > room) {
            top = static_cast<uint16_t>(top + count - room); // the oldest rows go
            count = room;
        }
        if (firstRow > top) {
            for (uint16_t i = count; i-- > 0;)
                CopyRowCells(static_cast<uint16_t>(top + i), static_cast<uint16_t>(firstRow + i), 0,
                             TextScreen.columns);
            for (uint16_t row = top; row < firstRow; ++row)
                BlankRow(row, true);
        } else if (firstRow < top) {
            for (uint16_t i = 0; i < count; ++i)
                CopyRowCells(static_cast<uint16_t>(top + i), static_cast<uint16_t>(firstRow + i), 0,
                             TextScreen.columns);
            for (uint16_t row = static_cast<uint16_t>(firstRow + count); row < top + count; ++row)
                BlankRow(row, true);
        }
        area.cursorRow = static_cast<uint16_t>(firstRow + (cursorRow - top));
        area.top = firstRow;
        area.bottom = std::min(area.bottom, TextScreen.rows);
        area.right = std::min(area.right, TextScreen.columns);
    }
    area.shown = true;
    if (area.top < area.cursorRow) {
        MarkRowsDirty(area.top, area.cursorRow);
        FlushScreenBuffer();
    }
}

void RepackTextRows(uint16_t newColumns)
{
    const uint16_t oldColumns = TextScreen.columns;
    if (!TextScreen.drawn || newColumns >= oldColumns)
        return;
    TEXT_SCREEN_BUFFER& screen = *TextScreen.drawn;
    const size_t rows = std::min<size_t>(PostTextArea.cursorRow, TextScreen.rows);
    for (size_t row = 1; row < rows; ++row) {
        std::copy_n(screen.Characters + row * oldColumns, newColumns, screen.Characters + row * newColumns);
        std::copy_n(screen.Attributes + row * oldColumns, newColumns, screen.Attributes + row * newColumns);
    }
    const size_t from = rows * newColumns;
    const size_t count = std::min(rows * (oldColumns - newColumns), TextScreenCells - from);
    std::fill_n(screen.Characters + from, count, u' ');
}
