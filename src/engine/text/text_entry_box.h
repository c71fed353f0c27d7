// The dialog of a few text fields, one below the other, each with its label, its maximum and its filter.
#pragma once

#include "protocols/post_manager.h"

// Enter on the last field copies every field's text to its item; EFI_ABORTED when Esc left the dialog, with the
// items' texts unchanged.
EFI_STATUS RunTextEntryBox(EFI_HII_HANDLE handle, EFI_STRING_ID title, TEXT_ENTRY_ITEM* items, uint16_t count,
                           TEXT_ENTRY_FILTER filter);
