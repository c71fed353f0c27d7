// The page-tab bar of the text-mode pages' menu line: one tab per top-level page, in groups that fit the bar, with
// marks when groups lie before or after the one shown. On a sub-page it shows only its top page's tab.
#pragma once

#include "common/vector.h"
#include "engine/forms/controls/ui_object.h"

struct PAGE_TAB {
    EFI_HII_HANDLE handle;
    uint16_t pageId;
    EFI_STRING_ID title;
};

struct LIST_BOX_CONTROL : CONTROL_OBJECT {
    uint8_t currentForeground;
    uint8_t currentBackground;
    uint16_t tabCount;
    uint16_t currentTab;
    uint8_t subPage;
    uint8_t barWidth;
    uint16_t groupFirst; // of the last paint
    uint16_t groupIndex;
    uint16_t groupBreaks;
    uint16_t groupTabs;
    PAGE_TAB* tabs; // owned
};

struct LIST_BOX_METHOD_TABLE : CONTROL_METHOD_TABLE {
    EFI_STATUS (*SetBarWidth)(UI_OBJECT* control, uint16_t width);
};

extern LIST_BOX_METHOD_TABLE ListBoxControlMethods;

// The order in which form sets give tabs, when a board asks for one.
struct FORMSET_TAB_ORDER_ENTRY {
    EFI_GUID formSet;
    EFI_FORM_ID formId;
    EFI_HII_HANDLE handle; // null: any
};
struct FormSetTabOrder {
    bool enabled = false;
    Vector<FORMSET_TAB_ORDER_ENTRY> entries;
};
extern FormSetTabOrder TabOrder;

// The tab list from the pages of the setup model.
EFI_STATUS BuildTabList(LIST_BOX_CONTROL& control, const SETUP_CONTROL_RECORD* record);
