// A page of the text-mode setup browser: one page of the setup model in six frames (title line, menu line, main
// frame, help, key help and status line). The page routes actions to its frames, goes back on Esc through a
// history of visited pages, and applies queued form-set changes between actions.
#pragma once

#include "engine/setup_records.h"
#include "engine/text_pages/application.h"
#include "engine/text_pages/frame.h"

struct PAGE_OBJECT : UI_OBJECT {
    alignas(SETUP_PAGE_RECORD) uint8_t fixedPart[sizeof(SETUP_PAGE_RECORD)]; // a copy of the record's fixed part
    const SETUP_PAGE_RECORD* source;                                         // with its control offsets
    uint32_t frameCount;
    FRAME_OBJECT** frames; // in layout-table order; an entry is null when its frame could not be made

    const SETUP_PAGE_RECORD& Record() const { return *reinterpret_cast<const SETUP_PAGE_RECORD*>(fixedPart); }
};

extern OBJECT_METHOD_TABLE PageMethods;

EFI_STATUS ConstructPage(UI_OBJECT** object);

// The page's frame of a kind; null when there is none.
FRAME_OBJECT* PageFrame(const PAGE_OBJECT& page, uint32_t kind);

// The first control of the frame of that kind shows the string: its HII handle and, for a memo, its text.
void SetFrameText(PAGE_OBJECT& page, uint32_t kind, EFI_HII_HANDLE handle, EFI_STRING_ID id);
// The help frame shows the focused control's help, or nothing.
void UpdateHelpText(PAGE_OBJECT& page);

bool IsAnyControlEditing(const PAGE_OBJECT& page);
// Controls find themselves again after a callback may have rebuilt the page.
CONTROL_OBJECT* FindControlOnCurrentPage(ControlType type, EFI_HII_HANDLE handle, EFI_QUESTION_ID question);

// Esc, also from the key-help frame's click: back to the previous page, or the exit question on a top page.
void GoBackPage(APPLICATION_OBJECT& application);

// The pages visited, by HII handle and form id, so that entries survive the re-indexing of pages.
struct PAGE_HISTORY_ENTRY {
    EFI_HII_HANDLE handle;
    uint32_t formId;
    uint32_t reserved12;
    EFI_HII_HANDLE previousHandle;
    uint32_t previousFormId;
    uint32_t reserved28;
};
static_assert(sizeof(PAGE_HISTORY_ENTRY) == 32);

struct PageHistory {
    PAGE_HISTORY_ENTRY* entries = nullptr;
    uint32_t capacity = 0;
    uint32_t count = 0;
    uint32_t basePage = 0; // where lookups of previous pages start
};

extern PageHistory PageNavigationHistory;

EFI_STATUS AppendHistory(uint32_t from, uint32_t to);
EFI_STATUS FindHistoryEntry(uint32_t page, uint32_t* previousPage, uint32_t* entryIndex);
void ClearHistory();
