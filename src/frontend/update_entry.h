// The ways into the firmware update utility, which lives in the layer above the front end: at a flash-update or
// recovery boot, when the last boot asked for it, and from the exit page's item.
#pragma once

void EnterFlashUtility();
void LaunchFlashUtility();
