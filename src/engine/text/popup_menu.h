// The engine's modal text-mode menu. An item's callback may change the caller's items, or hand the menu another
// array through the POPUP_MENU_ITEMS it is given; the menu follows.
#pragma once

#include "protocols/post_manager.h"

// What a menu item's callback gets as its menu.
struct POPUP_MENU_ITEMS {
    MENU_ITEM* items;
    size_t count;
};

// Success with the chosen index of the caller's array in `selection`; EFI_ABORTED on Esc or a hidden key item;
// EFI_UNSUPPORTED when no item can be chosen.
EFI_STATUS RunPopupMenu(EFI_HII_HANDLE handle, EFI_STRING_ID title, EFI_STRING_ID help, MENU_ITEM* items, size_t count,
                        uint16_t* selection);

// How many menus are open, one inside another's callback.
extern uint32_t PopupMenuNesting;
