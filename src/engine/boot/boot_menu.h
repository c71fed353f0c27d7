// The boot override list: one entry for each boot entry, in list order, from which a boot menu picks. The engine's
// own boot menus show it through the POST manager's menu.
#pragma once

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
// HOOK_BOOT_POPUP_MENU: the entries through the POST manager's menu, with "Enter Setup" last.
EFI_STATUS ShowBootPopupMenu();
