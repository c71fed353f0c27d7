// The text screen as the engine draws it. All text-mode drawing goes into an image of the screen; a flush compares
// it with what the console shows and writes only the runs of cells that changed.
#pragma once

#include "common/pool.h"
#include "uefi/base.h"

#include <cstdint>

constexpr size_t TextScreenCells = 3100; // 31 rows of 100 columns, the largest layout
constexpr uint16_t NoDirtyRow = 0xFFFF;

struct TEXT_SCREEN_BUFFER {
    uint32_t Tag;
    uint8_t Attributes[TextScreenCells]; // EFI text attributes
    char16_t Characters[TextScreenCells];
};
static_assert(sizeof(TEXT_SCREEN_BUFFER) == 9304);

constexpr uint32_t LiveScreenTag = 'S' | 'A' << 8 | 'C' << 16 | 'T' << 24;
constexpr uint32_t SavedScreenTag = 'S' | 'S' << 8 | 'A' << 16 | 'V' << 24;

struct TEXT_SCREEN {
    Owned<TEXT_SCREEN_BUFFER> drawn; // what drawing writes
    Owned<TEXT_SCREEN_BUFFER> shown; // what the last flush put on the console
    uint16_t rows = 31;
    uint16_t columns = 100;
    uint16_t firstDirtyRow = NoDirtyRow;
    uint16_t lastDirtyRow = NoDirtyRow;

    // The cell of (column, row), which may lie outside the buffer.
    int64_t CellOf(int64_t column, int64_t row) const { return row * columns + column; }
};

extern TEXT_SCREEN TextScreen;

// Both instances, the shown copy zero-filled so that the first flush writes every row. EFI_OUT_OF_RESOURCES leaves
// none.
EFI_STATUS AllocTextScreenBuffers();
void FreeTextScreenBuffers();

// Every cell a space in attribute 7.
void InitTextScreenBuffer();

// Also clears the console, and forgets what it showed, so that the next flush writes every row again.
void ClearTextScreen();

// Forgets what the console shows, so that the next flush writes every dirty row whole.
void ForgetShownTextScreen();
// The console has just been cleared to blanks in the attribute.
void ShownTextScreenIsBlank(uint8_t attribute);

// A copy of the drawn image; null when there is no memory.
Owned<TEXT_SCREEN_BUFFER> SaveTextScreen();
// Puts a saved copy back and shows it. A buffer that is no saved copy is ignored.
void RestoreTextScreen(Owned<TEXT_SCREEN_BUFFER> saved);

void MarkRowsDirty(uint16_t first, uint16_t last);
void MarkAllRowsDirty();

// Writes the dirty rows to the console; with no console they stay dirty for a later flush.
void FlushScreenBuffer();

// Writes rows cell by cell; the flush's way when it has no memory for a line.
void WriteRowsDirect(uint16_t first, uint16_t last);

// One character in attribute 0x0F. A cell outside the buffer is ignored.
void WriteCharAt(char16_t character, int64_t cell);
