// The form pages of the advanced mode: one page frame under the frame's form page container for each setup form,
// holding a group of nodes for each of the form's controls, the link back to the parent form on sub-forms, and the
// two callbacks that every form page shares (the help of the focused control, and the parent link).
#pragma once

#include "frontend/page_tree.h"

// Builds the form pages of page indices first to end - 1 that are not built yet. An allocation failure ends the
// build where it is.
void BuildFormPageNodes(size_t first, size_t end);
// The group of nodes of one control, appended to a page's list; false when memory ran out. The control stands on
// form formId; its readouts are read while form shownOn is shown (0: formId itself).
bool BuildControlGroup(PAGE_NODE* list, SETUP_CONTROL_RECORD& control, EFI_FORM_ID formId, EFI_FORM_ID shownOn = 0);
void AddParentLink(PAGE_NODE* list, SETUP_PAGE_RECORD* page, uint16_t pageIndex);
// The rows of a page's item list from its record: the link back to the parent form on a sub-form, then a group for
// each control that does not stand for a list. False when memory ran out on the way.
bool FillFormPageList(PAGE_NODE* list, SETUP_PAGE_RECORD* record, uint16_t pageIndex, uint16_t rootIndex);
// A control that stands for a list: its groups are made when the page opens.
bool IsListControl(const SETUP_CONTROL_RECORD& control);
// The list's link back to the parent form takes the page's new record; false when the record asks for another link
// than the one the list has, or for none where it has one.
bool RepointParentLink(PAGE_NODE* list, SETUP_PAGE_RECORD* record);
// The lookup of a memory-timing prompt for the classifier's variant; other prompts keep theirs.
void SetItemVariant(PAGE_NODE* prompt, uint8_t variant);
// The widget that takes the focus for the page's remembered control, or null.
CWidget* FindRememberedItemWidget(PAGE_NODE* page);

void OnItemFocus(PAGE_ITEM* item, void* event);
void OnFormLinkItem(PAGE_ITEM* item, void* event);

// The page frame of a built page index, or null.
PAGE_NODE* BuiltFormPage(uint16_t pageIndex);
// The page index that a page frame's item carries.
uint16_t FormPageIndex(const PAGE_NODE* page);
// Forgets every form page: the model they were built from is gone.
void ForgetFormPages();
// A page dropped with its form set stays out of every search.
void MarkFormPageRemoved(uint16_t pageIndex);
bool IsFormPageRemoved(const PAGE_NODE* page);
