// The advanced mode: a fixed frame (top bar with the clock and its buttons, a tab for each top-level form, the page
// area with the help below it, the hardware monitor on the right and the bottom bar) around one page for each setup
// form, built from the engine's model. The frame switches the form pages and remembers where dialogs return to.
#pragma once

#include "frontend/page_tree.h"

// Form ids with a fixed role in the advanced mode.
enum FrameFormId : EFI_FORM_ID {
    RootFormId = 10001,      // parent of the tabs; never shown
    FavoritesFormId = 10003, // its tab opens the setup tree map
    StartFormIdDefault = 10004,
    NeverShownFormId = 10005,
};

extern PAGE_NODE* AdvancedFrameRoot;
extern PAGE_NODE* FaqPopupRoot;
extern PAGE_NODE* PreviousFormPage;
extern EFI_FORM_ID StartFormId;
extern EFI_FORM_ID ShownFormId;
// The page index of the root form's page, found while the tab bar is built.
extern uint16_t RootPageIndex;
extern PAGE_ITEM* ModeSwitchItem;
extern PAGE_ITEM* LastTabItem;
// Set while form pages are opened from the setup tree map; the depth counts them, and the marker says which way
// the last move went: 0 forward, 1 back, 2 set by the tree map.
extern uint8_t TreeMapMode;
extern uint8_t TreeMapDepth;
extern uint8_t TreeMapBack;
// Set while ShowFormTab moves the focus to a tab: such a select plays no transition.
extern uint8_t TabFocusByProgram;
// Byte 9 of "SIBoardItemControl": the board hides one of the frame's pictures.
extern uint8_t HideFramePicture;

void EnterAdvancedMode();
// Commits every change and ends the session with a reset; a refused or failed save keeps setup open.
void SaveAndLeaveSetup();

void InitAdvancedFrame();
// Takes the frame's widgets off the page layer before the engine's model goes at the end of a run: the next run
// builds a frame of its own, and nothing may still report to the items of this one.
void ReleaseAdvancedFrame();
void BuildAdvancedFrame();
void BuildTabBar();
void BuildFaqPopup();

// Shows the form page of an engine page index in the page area, built on first need; nothing when it has none.
void SelectFormPage(uint16_t pageIndex);
// The form page node of a page index, or null; nodes of removed form sets are skipped.
PAGE_NODE* FindFormPage(uint16_t pageIndex);
PAGE_NODE* FindFormPageByFormId(EFI_FORM_ID formId);
// The same as FindFormPage; null when the page was not built.
PAGE_NODE* FindBuiltFormPage(uint16_t pageIndex);
struct STYLE_TABLE_ROW;
const STYLE_TABLE_ROW* FormPageStyles();
void HideFormPages();
// The tab over a page opens that page the next time it is selected.
void SetTabTargetPage(uint16_t pageIndex);
void ShowFormTab(EFI_FORM_ID formId);
void FinishPageTransitions();
void SlideInCurrentPage();
// Leaves a form page's node out of every later search: its form set went away.
void DropFormPage(uint16_t pageIndex, EFI_HII_HANDLE handle, EFI_FORM_ID formId);

void OnTabSelect(PAGE_ITEM* item);
// The page that a tab opens now, or NoPage for an item that is no tab.
uint16_t TabTargetPage(const PAGE_ITEM* item);
// The tab becomes the one drawn as selected, where dialogs return to.
void MarkTabSelected(PAGE_ITEM* item);
void OnFaqButton(PAGE_ITEM* item, void* event);
void OnHotkeyListButton(PAGE_ITEM* item, void* event);
void OnLanguageButton(PAGE_ITEM* item, void* event);
void OnChangeLogButton(PAGE_ITEM* item, void* event);

// The node under the frame that holds every form page.
PAGE_NODE* FormPageContainer();
// The frame's help area.
PAGE_NODE* FrameHelpNode();
