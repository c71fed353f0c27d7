// The dialogs' part in the session: their pages are made when the graphical setup starts, they answer three
// members of the POST manager while it runs, and they serve the setup services that need a screen.
#pragma once

#include "frontend/page_tree.h"
#include "protocols/post_manager.h"

// Builds the message-box, popup list and progress pages and connects the setup services to the front end.
EFI_STATUS StartDialogs();
void StopDialogs();

// Puts the graphical popup menu, message box and progress box into the POST manager's table, and makes its two
// progress-bar members do nothing; the engine's own five come back with RestoreDialogMembers.
void ServeDialogMembers(POST_MANAGER_PROTOCOL& manager);
void RestoreDialogMembers();

// The overclocking-profile popup: built by its page with the caller's handler; empty while there is none.
extern PAGE_NODE* (*BuildOcProfilePopup)(void* handler);
EFI_STATUS LaunchOcProfilePopup(void* handler);
