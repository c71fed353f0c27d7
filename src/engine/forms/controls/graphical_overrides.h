// While the graphical advanced mode runs, the date, time and numeric questions are the front end's widgets: the
// engine's classes of them draw nothing, and only follow their storage and, for date and time, the keys the front
// end hands them.
#pragma once

#include "engine/forms/controls/ui_object.h"

// The handler of HOOK_ADJUST_SETUP_ITEMS. The methods it puts in stay for as long as the driver runs.
void InstallGraphicalControlOverrides();

EFI_STATUS ProcessTimeActionGraphical(UI_OBJECT* control, ACTION_OBJECT* actions);
EFI_STATUS ProcessDateActionGraphical(UI_OBJECT* control, ACTION_OBJECT* actions);
EFI_STATUS ProcessNumericActionGraphical(UI_OBJECT* control, ACTION_OBJECT* actions);
