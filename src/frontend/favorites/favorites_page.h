// The favourites page: the top-level forms on the left, the setup tree map of one form in the middle (its controls
// and the controls of its sub-forms, as an expandable tree), and the favourites list on the right, with the buttons
// that recover the default favourites, delete them all and leave. F3 and the frame's "Pinboard(F3)" button open it.
#pragma once

#include "frontend/page_tree.h"

extern PAGE_NODE* FavoritesPageRoot;
extern uint8_t TreeMapExpanded;

// Takes the stored list when there is no working list yet, and builds the page with the tree map of the start form.
void LoadFavorites();
void BuildFavoritesPage();
void AddFormsToTreeMap(size_t first, size_t end);
void AddTreeCandidates(PAGE_NODE* parent, SETUP_PAGE_RECORD* page);
// Lists the records that still show an entry, and returns how many it listed.
size_t AddFavoriteItems();
void RebuildFavoriteItems();

void AddFavorite(PAGE_ITEM* item);
// The entry of the item, or the focused one without an item.
void RemoveSelectedFavorite(PAGE_ITEM* item);
void DeleteAllFavorites();

PAGE_NODE* FindShownTreeRow();
PAGE_NODE* FindTreeRowByForm(EFI_FORM_ID formId);
void FocusTreeForm(EFI_FORM_ID formId);

// The frame's button: activation opens the page, pointer events show and hide its hint.
void ShowFavoriteHint(PAGE_ITEM* item, void* event);
// F3, on the advanced frame only.
void OnFavoritesKey();
void OnTreeFormButton(PAGE_ITEM* item, void* event);
void OnTreeItemEvent(PAGE_ITEM* item, void* data);
void OnFavoriteItemEvent(PAGE_ITEM* item, void* data);
void OnRecoverDefaultFavorites(PAGE_ITEM* item, void* data);
void ToggleExpandAll(PAGE_ITEM* item, void* data);
void TreePageUp(PAGE_ITEM* item, void* data);
void TreePageDown(PAGE_ITEM* item, void* data);

// The favourites tab of the advanced frame: its page lists the favourite controls as working rows, built again
// whenever the list changed.
void OnFavoritesTabSelect(PAGE_ITEM* item);
void BuildFavoritesTabItems(PAGE_NODE* list);

void ForgetFavoritesPage();
// A form set parsed again can move the control records that the entries point at: the page is built again from the
// model as it is now, and the favourites tab after it.
void RebuildFavoritesIfModelMoved();
// After the engine parsed a form set again: the page is built again whether or not the records moved, since their
// contents may be new; when it is on screen it is shown again with the same form's map, and a favourites tab on
// screen gets its rows again too. Elsewhere the tab builds them when it is next selected.
void RebuildFavoritesAfterFormSetChange();
