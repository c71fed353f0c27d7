// The root of the engine's text-mode setup browser: the pages built from the setup model, the action source that
// feeds them, the setup's hot keys, and the hot clicks (screen rectangles that react to the pointer).
#pragma once

#include "engine/forms/controls/ui_object.h"
#include "engine/setup_data.h"

struct PAGE_OBJECT;

struct APPLICATION_OBJECT : UI_OBJECT {
    ACTION_OBJECT* actions;
    uint32_t currentPage;
    uint32_t pageCount;
    PAGE_OBJECT** pages; // an entry is null for a page without a live form set, or one that did not load
    uint64_t hotKeyCount;
    UI_OBJECT** hotKeys;
    uint64_t hotClickCount;
    UI_OBJECT** hotClicks;
    uint8_t pageChanged;
    uint8_t exitFlag;
    uint32_t navigationMode; // a NavigationMode
    uint8_t pagesStale;      // the setup model changed under the pages: they are made again after the action
};

enum NavigationMode : uint32_t { NavigationNone = 0, NavigationTabChange = 1, NavigationPageChange = 2 };

struct APPLICATION_METHOD_TABLE : OBJECT_METHOD_TABLE {
    EFI_STATUS (*AppendPage)(UI_OBJECT* application, const SETUP_PAGE_RECORD* page);
};

extern APPLICATION_METHOD_TABLE ApplicationMethods;

struct HOTKEY_OBJECT : UI_OBJECT {
    EFI_INPUT_KEY key; // scan code and character, compared together
    uint32_t shiftState;
    uint32_t flag;
};

struct HOTCLICK_OBJECT : UI_OBJECT {
    uint32_t left;
    uint32_t top;
    uint32_t right; // inclusive, in text cells
    uint32_t bottom;
    uint32_t flag;
};

struct SETUP_HOTCLICK_ENTRY {
    uint32_t left;
    uint32_t top;
    uint32_t right;
    uint32_t bottom;
    void (*handler)(void*, void*, void*);
    uint64_t flag;
};
static_assert(sizeof(SETUP_HOTCLICK_ENTRY) == 32);

// Rows 0 to 2 serve the 100 x 31 layout, rows 3 to 5 the 80 x 24 one; the last row is empty.
extern const std::array<SETUP_HOTCLICK_ENTRY, 7> SetupHotClickTable;

extern OBJECT_METHOD_TABLE HotKeyMethods;
extern OBJECT_METHOD_TABLE HotClickMethods;

// The one application, when one exists. Every user tests it for null.
extern APPLICATION_OBJECT* TextApplication;

// The application's current page index, or without an application the engine's own.
uint32_t& ActivePageIndex();
// The page object on screen; null without an application or page.
PAGE_OBJECT* ActivePage();

EFI_STATUS ConstructApplication(UI_OBJECT** object);

// True for a key of the setup's hot-key table, with the shift state its row wants.
bool IsHotKey(const KEY_CODE_DATA& key);

// The hot-click handlers of the main and key-help frames.
void MainAreaClick(void* application, void* hotClick, void* unused);
void KeyHelpClick(void* application, void* hotClick, void* unused);

// One round of the text-mode browser: paint the current page, take the next action, and offer it to the page and
// then to the application's hot keys and hot clicks. EFI_NOT_READY when no action came.
EFI_STATUS RunApplicationRound(APPLICATION_OBJECT& application);
// Makes the page objects again from the setup model, on the same page when it is still there.
EFI_STATUS ReloadApplicationPages(APPLICATION_OBJECT& application);

// The same for an action that the caller put into the action source's current record.
EFI_STATUS DispatchApplicationAction(APPLICATION_OBJECT& application);
