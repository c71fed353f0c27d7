// The boot override list: one entry for each boot entry, in list order, from which a boot menu picks. The engine's
// own boot menus show it through the POST manager's menu.
#pragma once

#include "common/text.h"
#include "uefi/base.h"

#include <span>

struct BOOT_NOW_ENTRY {
    const char16_t* name; // borrowed from the option lists
    uint32_t index;
};

extern std::span<const BOOT_NOW_ENTRY> BootNowList;
// The entry chosen last; 0 until something is chosen.
extern uint16_t BootMenuChoice;

EFI_STATUS BuildBootNowList();
// Boots the choice, then every other enabled entry.
void BootSelectedEntry();
// Copies of the entries' names for a narrow menu: a name past 28 characters keeps its first 25 and "...". A null name
// is an empty one. Empty when there is no memory.
Vector<WideString> ShortenBootMenuNames(std::span<const BOOT_NOW_ENTRY> entries);
// The default of HOOK_BOOT_POPUP_MENU, for a board without graphics: the entries in a "BBS MENU" of the text screen.
// Enter makes the selected entry the choice; Esc leaves the choice at 0 and runs HOOK_BOOT_MENU_DEFAULT.
void ShowTextBootMenu();
// HOOK_BOOT_POPUP_MENU: the entries through the POST manager's menu, with "Enter Setup" last.
EFI_STATUS ShowBootPopupMenu();
