// The popup list: a title, a list to choose one entry from, a help line and OK and Cancel. Other drivers reach it
// as the popup menu of the POST manager while the graphical setup runs; the front end also shows an engine
// control's options in it.
#pragma once

#include "frontend/page_tree.h"
#include "protocols/post_manager.h"

using POPUP_LIST_ITEM = MENU_ITEM;

struct POPUP_LIST {
    EFI_STRING_ID title;
    uint16_t count;
    POPUP_LIST_ITEM* items; // the offered entries first, then the ones not offered
    EFI_STRING_ID help;
    void* context; // 64 bytes, the package list handle first
    uint16_t notOffered;
    uint16_t* positions; // each entry's place in the caller's array
};

// What the list node of the page shows.
struct POPUP_LIST_ENTRIES {
    uint16_t count;
    EFI_STRING_ID* ids;
    EFI_HII_HANDLE handle;
};
extern POPUP_LIST_ENTRIES PopupListEntries;
// The entries' texts in the current language, one per entry id.
extern char16_t** PopupListTexts;

// Own ids of the popup list page.
enum : uint32_t {
    PopupListRootId = 17,
    PopupListGroupId = 24,
    PopupListTitleId = 20,
    PopupListHelpId = 27,
    PopupListOkId = 22,
    PopupListCancelId = 23,
};

extern PAGE_NODE* PopupListPage;
// The control whose options the list shows, when the front end put one there.
extern PAGE_ITEM* PopupListControl;

EFI_STATUS BuildPopupListPage();
void FreePopupListPage();

EFI_STATUS ShowPopupList(EFI_HII_HANDLE handle, EFI_STRING_ID title, EFI_STRING_ID help, POPUP_LIST_ITEM* items,
                         size_t count, uint16_t* index);
uint16_t RunPopupList(EFI_HII_HANDLE handle, POPUP_LIST& list);
void FillPopupListRows(PAGE_NODE* node, const PAGE_ITEM* item);
void SetPopupListTexts(EFI_STRING_ID title, EFI_STRING_ID help);
void OnPopupListOk(PAGE_ITEM* item);
void OnPopupListCancel(PAGE_ITEM* item);
