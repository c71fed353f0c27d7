// What setup's special controls do when chosen: boot an entry, a firmware file or a file path, run an exit action,
// pick the legacy group, or ask a form set, the drive passwords or the driver health for their part.
#pragma once

#include "common/vector.h"
#include "engine/setup_records.h"

// The calls into the setup application and the parts beside it that the actions need, filled by their owners when
// they start. A call whose slot is empty does nothing.
struct SpecialActionNeighbours {
    // The setup application is to end, with what the save answered.
    void (*RequestExit)(bool saved) = nullptr;
    // The application has tried to boot, and ends once it is back.
    void (*MarkBootAttempted)() = nullptr;
    // Lays the text screen out again after the console was cleared.
    void (*RestoreScreenLayout)() = nullptr;
    // Fills the security status of drive `drive` into a copy of variable 6.
    EFI_STATUS (*FillDriveSecurityStatus)(size_t drive, Bytes& variable) = nullptr;
};
extern SpecialActionNeighbours SpecialActions;

// True when the control took its action: a boot tried or a save made, an exit action run, or a launch that
// succeeded. Controls that are not special do nothing.
bool RunSpecialControlAction(const SETUP_CONTROL_RECORD& control);
