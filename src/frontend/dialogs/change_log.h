// The change log: the "Save & reset" popup lists what this session changed before everything is saved and the
// platform resets, and the same lines under a time line go to "BiosEventLog", which the "Last modified" popup shows.
#pragma once

#include "common/pool.h"
#include "common/vector.h"
#include "frontend/dialogs/dialog_host.h"

struct VARIABLE_CACHE;

constexpr EFI_GUID BiosEventLogGuid = "4034591C-48EA-4CDC-864F-E7CB61CFD0F2"_guid;

// Every cached setup variable as it was when the model was built: the old side of each change line.
extern Owned<VARIABLE_CACHE> EntryValues;
// Takes the copy anew; run after each build of the setup model.
EFI_STATUS TakeEntryValues();
// Saves every variable. The save itself may change values on the way (the board's adjustments before a save, the
// marker of a save that asks for a reset); when it fails, those stay in the cache for the next try but are no change
// of the user's, so the log takes them as the values it compares with.
EFI_STATUS SaveSessionValues();

extern char16_t** ChangeLines;
extern size_t ChangeLineCount;
// The log to be written at the next save: NUL-terminated UCS-2 strings, and their length in characters.
extern char16_t* PendingChangeLog;
extern size_t PendingChangeLogSize;

extern PAGE_NODE* ChangeLogPopupRoot;
extern PAGE_NODE* StoredLogPopupRoot;

void BuildChangeLogPopup();
void BuildStoredLogPopup();
int ShowChangeLogPopup();
int ShowStoredLogPopup();
int ListSessionChanges(PAGE_ITEM* item, void* request);
int ListStoredLog(PAGE_ITEM* item, void* request);
EFI_STATUS CollectSettingChanges();
int SaveAndExitFromLog();

// The value as the question shows it: hexadecimal, or decimal at its width and signedness.
WideString FormatNumberText(uint8_t base, uint64_t value, uint16_t width = 8, bool isSigned = false);
size_t TrimLeadingBlanks(char16_t* text, size_t length);
// A control's prompt without the blanks around it.
WideString ControlPromptText(const SETUP_CONTROL_RECORD& control);
bool IsChangeListed(const char16_t* line);
// The stored log's strings: within the size, an odd last byte ignored, an unterminated last string ended.
Vector<WideString> SplitStoredLog(const uint8_t* data, size_t size);
