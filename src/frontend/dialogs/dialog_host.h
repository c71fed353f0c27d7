// What the dialogs need of the page display around them: a way to put a page on screen, to make and let go of its
// widgets, and to go back to the page that was shown before. An empty slot means the page display and the
// application's modal loop; a test puts a scripted screen in their place.
#pragma once

#include "frontend/page_tree.h"

// Where the focus goes when a dialog hands the screen back.
enum class ReturnFocus : uint8_t {
    CurrentItem, // the item that had it before the dialog
    None,
    LastTab,              // the tab last selected, when the advanced frame is the page; else none
    LastTabOrCurrentItem, // the same, but the item that had it on any other page
};

// The payload of a list item whose entries the dialog makes: the layout payload, then the entry texts, their
// count and the entry selected.
struct LIST_ITEM_PAYLOAD {
    LAYOUT_ITEM_PAYLOAD layout;
    char16_t** texts;
    uint16_t count;
    uint16_t selected;
};
// Frees the entry texts and their array.
void FreeListEntries(LIST_ITEM_PAYLOAD& list);

// The option array of a dialog's list node, for the binding of its widget; null for any other node. The texts stay
// the dialog's.
void* NewDialogListArray(PAGE_NODE* node);

// The update utility's storage page, whose lists ask for their entries as the profile page's do.
extern PAGE_NODE* FlashStoragePageRoot;

struct DialogHost {
    void (*showPage)(PAGE_NODE* page, PAGE_ITEM* focus) = nullptr;
    // Makes and binds the widgets of a page that was just built; the display does it on the first show.
    void (*preparePage)(PAGE_NODE* page) = nullptr;
    // Takes a page's widgets off the screen before its nodes are freed or rebuilt.
    void (*releasePage)(PAGE_NODE* page) = nullptr;
    void (*showReturnPage)(ReturnFocus focus) = nullptr;
    void (*runModal)() = nullptr;
    void (*endModal)() = nullptr;
    // The pointer cursor and the pointer service's option member, which the progress box turns off and on.
    void (*setPointerVisible)(bool visible) = nullptr;
    void (*setPointerOption)(uint32_t option) = nullptr;
    // Marks a page's values for a refresh and syncs its widgets; with no page, every shown page and the current one.
    void (*refreshPage)(PAGE_NODE* page) = nullptr;
    // Gives a text field the confirm action, as Enter would: it hands its text over and runs its callback.
    void (*confirmField)(PAGE_NODE* field) = nullptr;
};

extern DialogHost DialogScreen;

// The pieces every dialog uses.
void ShowDialogPage(PAGE_NODE* page, PAGE_ITEM* focus = nullptr);
void RunDialogLoop();
void EndDialogLoop();
void ReturnToPage(ReturnFocus focus);
void PrepareDialogPage(PAGE_NODE* page);
void RefreshDialogPage(PAGE_NODE* page);
// After a change that every page shows, such as the language.
void RefreshShownDialogs();
void ReleaseDialogPage(PAGE_NODE* page);

// A run-time text of the program's package under an id (0: a new one) in every language of the table, or in the
// package's best language while the table is still empty; 0xFFFF on failure.
EFI_STRING_ID SetDialogString(EFI_STRING_ID id, const char16_t* text);

// Sets the item class of the nodes with these own ids.
void SetNodeClass(PAGE_NODE* root, uint32_t ownId, ItemClass classCode);
PAGE_NODE* FindNodeByOwnId(PAGE_NODE* root, uint32_t ownId);
// Gives the layout item of a node a new string id and marks its text for a refresh.
void SetNodeText(PAGE_NODE* root, uint32_t ownId, EFI_STRING_ID id);
// The callback that the display calls with the item and no data for items of the text-with-value class.
void SetNodeValueAction(PAGE_NODE* root, uint32_t ownId, ItemDataAction action);
// Makes the node of the own id act: its item class, and the callback the display calls for it. False when the page
// has no such node.
bool SetNodeAction(PAGE_NODE* root, uint32_t ownId, ItemClass classCode, ItemDataAction action);
