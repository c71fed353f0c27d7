// Ordered-list questions on a text-mode page: the option texts in the order of the stored value, one per row,
// reordered in a list with '+' and '-' (or by dragging with the pointer) and stored when the list closes.
#pragma once

#include "engine/forms/controls/one_of_control.h"

// The options follow the order of the stored value; the selection names the item that moves.
using ORDERED_LIST_CONTROL = ONE_OF_CONTROL;

extern CONTROL_METHOD_TABLE OrderedListControlMethods;

EFI_STATUS ConstructOrderedList(UI_OBJECT** object);

// Puts the options into the order of the stored value; options whose value is not stored keep their order behind.
void SortOrderedListItems(ORDERED_LIST_CONTROL& control);
// The selected item swaps places with its neighbour; EFI_NOT_FOUND at either end.
EFI_STATUS MoveOrderedListItem(ORDERED_LIST_CONTROL& control, bool up);
// Reports the order as the question's value.
void ApplyOrderedList(ORDERED_LIST_CONTROL& control);
