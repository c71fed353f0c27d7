// The list nodes of the pages that browse the volumes (the O.C. profile page and the update utility's storage page):
// the payload a list is given when its page is built, and the folder lines it shows.
#pragma once

#include "frontend/dialogs/dialog_host.h"

struct DIRECTORY_LISTING;

// The list payload of the node with the own id; null when the page has no such list.
LIST_ITEM_PAYLOAD* DialogListPayload(PAGE_NODE* root, uint32_t ownId);
// Makes the node a list, empty until its page fills it, that reports its choices to the callback. A page without the
// node has nothing to give; false only when memory runs out.
bool GiveDialogList(PAGE_NODE* root, uint32_t ownId, ItemDataAction callback);
// Puts a line per entry of the listing into the list, the first selected; false, with the list as it was, when
// memory runs out.
bool ShowListingInList(LIST_ITEM_PAYLOAD& list, const DIRECTORY_LISTING& listing);
