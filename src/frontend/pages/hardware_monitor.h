// The hardware monitor on the right of the advanced frame: the board's processor, memory and voltage readings in
// three groups, two to a row. Its page timer refreshes one value string a tick and redraws the panel every twelfth.
#pragma once

#include "frontend/page_tree.h"

// 0 to 11: the value that the next tick asks for, or the redraw.
extern uint64_t MonitorRefreshPosition;

void BuildHardwareMonitorPanel(PAGE_NODE* list);
int RefreshHardwareMonitor();
