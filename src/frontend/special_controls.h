// Keeping shown values current: the grey states and texts of control groups after a change, and the values of
// controls that refresh themselves on the page timer.
#pragma once

#include "frontend/page_tree.h"

// Recomputes the grey state of a group and its children, and with texts their texts; changed nodes get dirty.
void RefreshGroupState(PAGE_NODE* group, bool withTexts);
void RefreshPageItems(PAGE_NODE* node);
// After a value change: the open form page's groups, then the widgets of the current page.
void RefreshCurrentPage();
// One page tick of the items that refresh themselves; sets *changed when a value may have moved.
void RefreshItemValues(PAGE_NODE* node, bool* changed);

// A change outside the page's own widgets, such as a drive's security state, asks the event loop to show the current
// page again; the loop does it between its rounds.
void RequestPageRedisplay();
bool PageRedisplayRequested();
void RedisplayRequestedPage();
