// A list in a window: the engine's popup menus and the option lists of one-of questions. It scrolls with a bar when
// the items do not fit on the screen, and reports the chosen index through its notify callback.
#pragma once

#include "common/text.h"
#include "engine/forms/controls/label_control.h"
#include "engine/text/text_screen.h"
#include "protocols/post_manager.h"

// What a menu hands to its list: the items, regular ones first and then the hidden ones.
struct MENU_DATA {
    EFI_STRING_ID title;
    uint16_t count;
    MENU_ITEM* items;
    EFI_STRING_ID help;
    SETUP_CONTROL_RECORD* record; // the texts' HII handle, loadable
    uint16_t hiddenCount;         // items of kinds 2 and 3
};

struct SCROLL_LIST_CONTROL : LABEL_CONTROL {
    TEXT_SCREEN_BUFFER* savedScreen; // taken once, put back at Release
    EFI_HII_HANDLE strings;
    MENU_ITEM* items;         // owned; in menu mode
    EFI_STRING_ID* optionIds; // owned; otherwise
    uint16_t count;
    uint16_t hiddenCount;
    uint16_t selected;
    uint16_t firstShown;
    uint16_t lastShown;
    uint16_t menuMode; // 1 when the items are menu items
    uint8_t scrollBarShown;
};

struct SCROLL_LIST_METHOD_TABLE : CONTROL_METHOD_TABLE {
    EFI_STATUS (*SetItems)(UI_OBJECT* list, const MENU_DATA* menu);
};

extern SCROLL_LIST_METHOD_TABLE ScrollListMethods;

EFI_STATUS ConstructScrollList(UI_OBJECT** object);

// Forgets the items, so that SetItems can give new ones.
void ClearScrollListItems(SCROLL_LIST_CONTROL& list);
