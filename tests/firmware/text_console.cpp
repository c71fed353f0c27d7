/*
 * Emulates the text output protocol on a grid of cells that a test can read back. Output goes
 * through PutCell and FeedLine, which write at the cursor held in Mode, wrap and scroll. Mode is
 * also what callers see through the protocol, so the cursor, attribute and selected mode have no
 * second copy. A list of modes must be set before anything else, since the grid takes its size
 * from the selected one.
 */
#include "tests/firmware/text_console.h"

#include "common/services.h"
#include "tests/firmware/firmware.h"
#include "tests/firmware/hii_font.h"
#include "uefi/hii_font.h"

namespace sim {
namespace {

using Self = EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL*;

struct Console {
    std::vector<TextMode> modes;
    std::vector<std::vector<TextCell>> rows;
    bool wide = false;
};

EFI_SIMPLE_TEXT_OUTPUT_MODE Mode{.Attribute = EFI_LIGHTGRAY};

Console& State()
{
    return Lasting<Console>();
}

const TextMode& Size()
{
    return State().modes[Mode.Mode];
}

std::vector<TextCell> BlankRow()
{
    // New cells take the current attribute, so the attribute set before a clear or scroll decides
    // their colour.
    return {Size().columns, {u' ', static_cast<uint8_t>(Mode.Attribute)}};
}

EFI_STATUS ClearScreen(Self)
{
    State().rows.assign(Size().rows, BlankRow());
    Mode.CursorColumn = Mode.CursorRow = 0;
    return EFI_SUCCESS;
}

void FeedLine()
{
    // The column stays as it is; only a carriage return or a wrap goes back to column 0. On the
    // last row the top row is dropped and the cursor stays there.
    if (static_cast<size_t>(Mode.CursorRow) + 1 < Size().rows) {
        ++Mode.CursorRow;
    } else {
        State().rows.erase(State().rows.begin());
        State().rows.push_back(BlankRow());
    }
}

void PutCell(char16_t character)
{
    State().rows[Mode.CursorRow][Mode.CursorColumn] = {character, static_cast<uint8_t>(Mode.Attribute)};
    // Wraps as soon as the last column is filled: in an 80-column mode, a character at column 79
    // leaves the cursor at column 0 of the next row.
    if (static_cast<size_t>(++Mode.CursorColumn) == Size().columns) {
        Mode.CursorColumn = 0;
        FeedLine();
    }
}

EFI_STATUS OutputString(Self, const char16_t* text)
{
    for (const char16_t character : std::u16string_view{text}) {
        if (character == CHAR_CARRIAGE_RETURN) {
            Mode.CursorColumn = 0;
        } else if (character == CHAR_LINEFEED) {
            FeedLine();
        } else if (character == CHAR_BACKSPACE) {
            // Moves the cursor without erasing, and stops at column 0 instead of going up a row.
            Mode.CursorColumn = std::max(Mode.CursorColumn - 1, 0);
        } else if (character == WIDE_CHAR || character == NARROW_CHAR) {
            // These two take no cell; the width they select lasts across calls.
            State().wide = character == WIDE_CHAR;
        } else {
            PutCell(character);
            if (State().wide || GlyphCells(character) == 2)
                PutCell(0); // the right half
        }
    }
    return EFI_SUCCESS;
}

EFI_STATUS QueryMode(Self, size_t mode, size_t* columns, size_t* rows)
{
    if (mode >= State().modes.size())
        return EFI_UNSUPPORTED;
    *columns = State().modes[mode].columns;
    *rows = State().modes[mode].rows;
    return EFI_SUCCESS;
}

EFI_STATUS SetMode(Self self, size_t mode)
{
    if (mode >= State().modes.size())
        return EFI_UNSUPPORTED;
    // Must precede ClearScreen, which sizes the grid by the selected mode.
    Mode.Mode = static_cast<int32_t>(mode);
    return ClearScreen(self);
}

EFI_STATUS SetAttribute(Self, size_t attribute)
{
    // Four bits of foreground and three of background are the most an attribute can hold.
    if (attribute > 0x7F)
        return EFI_UNSUPPORTED;
    Mode.Attribute = static_cast<int32_t>(attribute);
    // Also ends a wide run that an earlier WIDE_CHAR began.
    State().wide = false;
    return EFI_SUCCESS;
}

EFI_STATUS SetCursorPosition(Self, size_t column, size_t row)
{
    if (column >= Size().columns || row >= Size().rows)
        return EFI_UNSUPPORTED;
    Mode.CursorColumn = static_cast<int32_t>(column);
    Mode.CursorRow = static_cast<int32_t>(row);
    return EFI_SUCCESS;
}

EFI_STATUS EnableCursor(Self, bool visible)
{
    Mode.CursorVisible = visible;
    return EFI_SUCCESS;
}

EFI_STATUS Reset(Self self, bool)
{
    // Comes first so that the clear in SetMode fills the screen with light grey.
    SetAttribute(self, EFI_LIGHTGRAY);
    return SetMode(self, 0);
}

EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL Output{
    Reset,       OutputString,      [](Self, const char16_t*) { return EFI_SUCCESS; },
    QueryMode,   SetMode,           SetAttribute,
    ClearScreen, SetCursorPosition, EnableCursor,
    &Mode};

} // namespace

void InstallTextConsole()
{
    SetTextModes({{80, 25}, {80, 50}, {100, 31}});
    System().ConOut = &Output;
    InstallProtocol(System().ConsoleOutHandle, Output.Guid, &Output);
}

void SetTextModes(std::vector<TextMode> modes)
{
    // Read the count before the list is moved away.
    Mode.MaxMode = static_cast<int32_t>(modes.size());
    State().modes = std::move(modes);
    SetMode(&Output, 0);
}

TextCell TextCellAt(size_t column, size_t row)
{
    return State().rows.at(row).at(column);
}

std::u16string TextScreen()
{
    std::u16string text;
    for (const auto& row : State().rows) {
        for (const TextCell& cell : row) {
            // Right halves are skipped, so a search finds wide text as it was written. Blank cells
            // stay in as spaces.
            if (cell.character != 0)
                text += cell.character;
        }
        text += u'\n';
    }
    return text;
}

} // namespace sim
