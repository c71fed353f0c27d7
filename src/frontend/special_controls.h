// Keeping shown values current: the grey states and texts of control groups after a change, and the values of
// controls that refresh themselves on the page timer.
#pragma once

#include "frontend/page_tree.h"

// The lists whose one-ofs delete the boot or driver option that their choice names, and their second forms.
constexpr uint32_t BootDeleteVariable = 9;
constexpr uint32_t BootDeleteVariable2 = 10;
constexpr uint32_t DriverDeleteVariable2 = 24;
constexpr uint32_t DriverDeleteVariable = 25;

// Recomputes the grey state of a group and its children, and with texts their texts; changed nodes get dirty.
void RefreshGroupState(PAGE_NODE* group, bool withTexts);
void RefreshPageItems(PAGE_NODE* node);
// After a value change: the open form page's groups, then the widgets of the current page.
void RefreshCurrentPage();
// The security state of the drive in the drive-security variable, as the drive reports it now.
void RefreshDriveSecurityStatus(uint16_t drive);
// A driver-health device row's text, with the state that its driver reports now.
void RefreshHealthRowText(SETUP_CONTROL_RECORD& control, uint16_t entry);
// One page tick of the items that refresh themselves; sets *changed when a value may have moved.
void RefreshItemValues(PAGE_NODE* node, bool* changed);

// Special controls stand for a run-time list (boot entries, legacy groups, drives, other drivers' pages...): their
// condition compares a list variable with the placeholder 0xFFFF, and the page shows one group per list entry, each
// with a copy of the control that compares with its own entry number.
enum class ExpandMode : uint8_t {
    Reuse = 0,  // the groups from `node` on take the new copies as their payload, in turn
    Append = 1, // new groups are appended under `node`
};

// Expands the control at the node: in Append mode `node` is the item list; in Reuse mode it is the first group to
// reuse and comes back as the node after the last one reused (null at the end).
void ExpandSpecialControl(PAGE_NODE*& node, SETUP_CONTROL_RECORD* control, const SPECIAL_CONTROL_RECORD* special,
                          ExpandMode mode);
// Gives a link copy the text of its entry; a kind-14 link also gets that page as its destination.
void GetSpecialControlText(PAGE_NODE* node, SETUP_CONTROL_RECORD* control, ExpandMode mode);
// The number of entries of a special control's list: 0 when its variable is missing or too short.
uint16_t SpecialEntryCount(const SETUP_CONTROL_RECORD& control);
// The prompt of the entry: the first integer conversion of the pattern becomes the number, everything else is
// copied as it stands, and the text ends at `limit` characters.
WideString FormatEntryPrompt(WideView pattern, uint32_t number, size_t limit);

// Run when a form page opens: every special control of the page is expanded afresh, in place of its old groups.
void RebuildDynamicItems(PAGE_NODE* page, SETUP_PAGE_RECORD* record);
// After the engine parsed its forms again: the built form pages point at the new records.
void RefreshDynamicFormItems();

// The control whose group takes the focus when the page is shown again; null for the first row.
extern const SETUP_CONTROL_RECORD* FocusRememberedControl;
// Whether the last control that a rebuild looked at deletes options; the exit confirmations read it.
extern bool DeletesOptions;

// A change outside the page's own widgets, such as a drive's security state, asks the event loop to show the current
// page again; the loop does it between its rounds.
void RequestPageRedisplay();
bool PageRedisplayRequested();
void RedisplayRequestedPage();
