// Refresh event groups: a driver signals one, and every question of the group reloads its value.
#pragma once

#include "engine/setup_records.h"

EFI_STATUS RegisterRefreshEventGroup(const SETUP_CONTROL_RECORD& control);
// Closes the event of the control's group membership, when it has one.
void CloseRefreshEventOf(const SETUP_CONTROL_RECORD& control);
void CloseRefreshEvents();
size_t RefreshEventCount();

// Set when a refreshed question lies on the page that the front end shows, which then repaints.
extern bool CurrentPageChanged;
