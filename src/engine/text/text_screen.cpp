#include "engine/text/text_screen.h"

#include "common/services.h"
#include "common/text.h"
#include "engine/text/display_width.h"
#include "uefi/simple_text_output.h"

#include <algorithm>
#include <cstring>

TEXT_SCREEN TextScreen;

namespace {

// Runs this short are written whole: placing the cursor costs about as much as writing them.
constexpr size_t ShortRun = 10;

EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL* Console()
{
    return SystemTable ? SystemTable->ConOut : nullptr;
}

bool SameCells(const TEXT_SCREEN_BUFFER& a, const TEXT_SCREEN_BUFFER& b, size_t from, size_t to, bool attributes)
{
    return attributes ? std::memcmp(a.Attributes + from, b.Attributes + from, to - from) == 0
                      : std::memcmp(a.Characters + from, b.Characters + from, (to - from) * sizeof(char16_t)) == 0;
}

// Writes the cells of one row to the console in runs of one attribute, each run only as far as it changed.
class RowWriter {
public:
    RowWriter(EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL& console, WideString& line, uint8_t& lastAttribute)
        : console{console}, line{line}, lastAttribute{lastAttribute}
    {
    }

    void Write(uint16_t row)
    {
        const size_t columns = TextScreen.columns;
        const size_t start = size_t{row} * columns;
        size_t end = start + columns;
        // The last cell of the screen is never written, or the console would scroll.
        if (row == TextScreen.rows - 1)
            --end;
        end = std::min(end, TextScreenCells);
        rowStart = start;
        rowNumber = row;
        writtenEnd = start;
        console.EnableCursor(&console, false);
        console.SetCursorPosition(&console, 0, row);
        for (size_t cell = start; cell < end;) {
            const uint8_t attribute = Drawn().Attributes[cell];
            size_t runEnd = cell;
            while (runEnd < end && Drawn().Attributes[runEnd] == attribute)
                runEnd += IsWideChar(Drawn().Characters[runEnd]) ? 2 : 1;
            runEnd = std::min(runEnd, end);
            WriteChanged(cell, runEnd);
            cell = runEnd;
        }
    }

private:
    static TEXT_SCREEN_BUFFER& Drawn() { return *TextScreen.drawn; }
    static TEXT_SCREEN_BUFFER& Shown() { return *TextScreen.shown; }

    static bool ShownIsWide(size_t cell) { return cell < TextScreenCells && IsWideChar(Shown().Characters[cell]); }

    // Decides which part of the run [start, end) must go to the console.
    void WriteChanged(size_t start, size_t end)
    {
        while (true) {
            const size_t length = end - start;
            if (length <= ShortRun || !SameCells(Drawn(), Shown(), start, end, true)) {
                WriteCells(start, end);
                return;
            }
            size_t first = start;
            while (first < end && Drawn().Characters[first] == Shown().Characters[first])
                ++first;
            if (first == end)
                return;
            size_t last = end - 1;
            while (Drawn().Characters[last] == Shown().Characters[last])
                --last;
            // A wide character that the console showed covers the next cell too, which must be rewritten.
            if (!IsWideChar(Drawn().Characters[last]) && ShownIsWide(last) && last + 1 < end)
                last += 1;
            else if (IsWideChar(Drawn().Characters[last]) && ShownIsWide(last + 1) && last + 2 < end)
                last += 2;
            if (first > start && first - 1 >= start && IsWideChar(Drawn().Characters[first - 1]))
                --first; // never start a write on the right half of a character
            if (first - start > ShortRun) {
                start = first;
                continue;
            }
            const size_t through = last + (IsWideChar(Drawn().Characters[last]) ? 2 : 1);
            if (length - (last - start) > ShortRun)
                WriteCells(start, std::min(through, end));
            else
                WriteCells(start, end);
            return;
        }
    }

    void WriteCells(size_t start, size_t end)
    {
        char16_t* text = line.Data();
        size_t count = 0;
        for (size_t cell = start; cell < end;) {
            const char16_t character = Drawn().Characters[cell];
            text[count++] = character;
            cell += IsWideChar(character) ? 2 : 1;
        }
        text[count] = 0;
        const uint8_t attribute = Drawn().Attributes[start];
        if (attribute != lastAttribute) {
            console.SetAttribute(&console, attribute);
            lastAttribute = attribute;
        }
        if (start != writtenEnd)
            console.SetCursorPosition(&console, start - rowStart, rowNumber);
        console.OutputString(&console, text);
        writtenEnd = end;
    }

    EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL& console;
    WideString& line;
    uint8_t& lastAttribute;
    size_t rowStart = 0;
    uint16_t rowNumber = 0;
    size_t writtenEnd = 0;
};

} // namespace

EFI_STATUS AllocTextScreenBuffers()
{
    TextScreen.shown.reset(static_cast<TEXT_SCREEN_BUFFER*>(AllocZeroedPool(sizeof(TEXT_SCREEN_BUFFER))));
    TextScreen.drawn.reset(static_cast<TEXT_SCREEN_BUFFER*>(AllocZeroedPool(sizeof(TEXT_SCREEN_BUFFER))));
    if (!TextScreen.shown || !TextScreen.drawn) {
        FreeTextScreenBuffers();
        return EFI_OUT_OF_RESOURCES;
    }
    InitTextScreenBuffer();
    return EFI_SUCCESS;
}

void FreeTextScreenBuffers()
{
    TextScreen.shown.reset();
    TextScreen.drawn.reset();
}

void InitTextScreenBuffer()
{
    if (!TextScreen.drawn)
        return;
    TextScreen.drawn->Tag = LiveScreenTag;
    std::fill(std::begin(TextScreen.drawn->Attributes), std::end(TextScreen.drawn->Attributes), EFI_LIGHTGRAY);
    std::fill(std::begin(TextScreen.drawn->Characters), std::end(TextScreen.drawn->Characters), u' ');
}

void ForgetShownTextScreen()
{
    if (TextScreen.shown)
        *TextScreen.shown = {};
}

void ShownTextScreenIsBlank(uint8_t attribute)
{
    if (!TextScreen.shown)
        return;
    std::fill(std::begin(TextScreen.shown->Attributes), std::end(TextScreen.shown->Attributes), attribute);
    std::fill(std::begin(TextScreen.shown->Characters), std::end(TextScreen.shown->Characters), u' ');
}

void ClearTextScreen()
{
    InitTextScreenBuffer();
    if (auto* console = Console()) {
        console->EnableCursor(console, false);
        console->SetAttribute(console, EFI_LIGHTGRAY);
        console->ClearScreen(console);
        // The console is blank now, whatever the shown copy says.
        ShownTextScreenIsBlank(EFI_LIGHTGRAY);
    }
    MarkAllRowsDirty();
}

Owned<TEXT_SCREEN_BUFFER> SaveTextScreen()
{
    if (!TextScreen.drawn)
        return {};
    Owned<TEXT_SCREEN_BUFFER> copy{
        static_cast<TEXT_SCREEN_BUFFER*>(AllocCopiedPool(TextScreen.drawn.get(), sizeof(TEXT_SCREEN_BUFFER)))};
    if (copy)
        copy->Tag = SavedScreenTag;
    return copy;
}

void RestoreTextScreen(Owned<TEXT_SCREEN_BUFFER> saved)
{
    if (!saved || saved->Tag != SavedScreenTag || !TextScreen.drawn)
        return;
    ForgetShownTextScreen();
    *TextScreen.drawn = *saved;
    TextScreen.drawn->Tag = LiveScreenTag;
    MarkAllRowsDirty();
    FlushScreenBuffer();
}

void MarkRowsDirty(uint16_t first, uint16_t last)
{
    if (TextScreen.firstDirtyRow == NoDirtyRow || TextScreen.firstDirtyRow > first)
        TextScreen.firstDirtyRow = first;
    if (TextScreen.lastDirtyRow == NoDirtyRow || TextScreen.lastDirtyRow < last)
        TextScreen.lastDirtyRow = last;
}

void MarkAllRowsDirty()
{
    MarkRowsDirty(0, static_cast<uint16_t>(TextScreen.rows - 1));
}

void FlushScreenBuffer()
{
    auto* console = Console();
    uint16_t first = TextScreen.firstDirtyRow;
    uint16_t last = TextScreen.lastDirtyRow;
    if (first == NoDirtyRow || last == NoDirtyRow || !console || !TextScreen.drawn || first >= TextScreen.rows)
        return;
    if (first > last)
        std::swap(first, last);
    last = std::min<uint16_t>(last, static_cast<uint16_t>(TextScreen.rows - 1));

    WideString line = WideString::WithRoomFor(TextScreen.columns);
    if (!line) {
        WriteRowsDirect(first, last);
        return;
    }
    uint8_t lastAttribute = 0;
    RowWriter writer{*console, line, lastAttribute};
    for (uint16_t row = first; row <= last; ++row) {
        const size_t start = std::min(size_t{row} * TextScreen.columns, TextScreenCells);
        const size_t end = std::min(start + TextScreen.columns, TextScreenCells);
        if (start == end)
            break;
        if (SameCells(*TextScreen.drawn, *TextScreen.shown, start, end, true) &&
            SameCells(*TextScreen.drawn, *TextScreen.shown, start, end, false))
            continue;
        writer.Write(row);
    }
    const size_t from = std::min(size_t{first} * TextScreen.columns, TextScreenCells);
    const size_t to = std::min(size_t{last + 1u} * TextScreen.columns, TextScreenCells);
    std::memcpy(TextScreen.shown->Attributes + from, TextScreen.drawn->Attributes + from, to - from);
    std::memcpy(TextScreen.shown->Characters + from, TextScreen.drawn->Characters + from,
                (to - from) * sizeof(char16_t));
    TextScreen.firstDirtyRow = TextScreen.lastDirtyRow = NoDirtyRow;
}

void WriteRowsDirect(uint16_t first, uint16_t last)
{
    auto* console = Console();
    if (!console || !TextScreen.drawn)
        return;
    console->SetCursorPosition(console, 0, first);
    const size_t start = std::min(size_t{first} * TextScreen.columns, TextScreenCells);
    // As in the flush, the screen's last cell stays unwritten so that the console does not scroll.
    const size_t screenEnd = std::min(size_t{TextScreen.rows} * TextScreen.columns - 1, TextScreenCells);
    const size_t end = std::min(size_t{last + 1u} * TextScreen.columns, screenEnd);
    for (size_t cell = start; cell < end; ++cell) {
        const uint8_t attribute = TextScreen.drawn->Attributes[cell];
        if (cell == start || attribute != TextScreen.drawn->Attributes[cell - 1])
            console->SetAttribute(console, attribute);
        const char16_t text[] = {TextScreen.drawn->Characters[cell], 0};
        console->OutputString(console, text);
    }
}

void WriteCharAt(char16_t character, int64_t cell)
{
    if (!TextScreen.drawn || cell < 0 || cell >= static_cast<int64_t>(TextScreenCells))
        return;
    TextScreen.drawn->Characters[cell] = character;
    TextScreen.drawn->Attributes[cell] = 0x0F;
}
