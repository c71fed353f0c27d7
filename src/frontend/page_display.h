// The widgets of page trees: the factory that builds a node's widget class, and the operations that create, bind and
// refresh the widgets of a tree and make a page the one on screen. Every page of the setup is shown through
// ShowPageTree.
#pragma once

#include "frontend/page_tree.h"

class CWidget;

// The page tree last shown, and its root's item.
extern PAGE_NODE* ShownPage;
extern PAGE_ITEM* ShownPageItem;
// Set while a page is being entered: clean nodes register with the focus lists again, rebuilds keep the lists.
extern bool PageSwitched;

CSetupItemWidget* CreateNodeWidget(PAGE_NODE* node, CWidget* parent);
// The node's frame: the item's widget, or the plain widget of type 1007.
CWidget* NodeFrame(const PAGE_NODE* node);

void CreatePageWidgets(PAGE_NODE* node);
enum class BindMode { Bind = 1, SyncValues = 2 };
void BindPageWidgets(PAGE_NODE* node, BindMode mode);
void BindNodeWidget(PAGE_NODE* node);
void SyncNodeValue(PAGE_NODE* node);
void SyncNodePrompt(PAGE_NODE* node);
void SyncNodeEnabled(PAGE_NODE* node);
void SyncNodeFocusable(PAGE_NODE* node);
void SyncPageWidgets(PAGE_NODE* node);
void DetachPageWidgets(PAGE_NODE* node);
void ClearNodeWidgets(PAGE_NODE* node);

void ShowPageTree(PAGE_NODE* page, PAGE_ITEM* focus);

void MarkPageForRefresh(PAGE_NODE* node);
void MarkOptionValuesForRefresh(PAGE_NODE* node);
void MarkEditValuesForRefresh(PAGE_NODE* node);
// The pages that show engine state outside the form pages, marked and synced.
void RefreshShownPages();

// The id that a page's frame widget carries on the page layer.
uint32_t PageWidgetId(const PAGE_NODE* page);
