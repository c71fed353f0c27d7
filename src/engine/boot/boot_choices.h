// The choices of setup's order questions: the front end repeats an order question once per position and has each copy
// list the options of today, then "Disabled". The language question lists the languages of the table.
#pragma once

#include "engine/setup_records.h"

// Each replaces the one-of options of the control's copy (CloneControlOps). The option at `defaultIndex` is the
// default. EFI_NOT_FOUND, with the control unchanged, when the control has no option to copy or, for the devices,
// there is no current legacy group.
EFI_STATUS BuildBootOptionChoices(SETUP_CONTROL_RECORD& control, size_t defaultIndex);
EFI_STATUS BuildDriverOptionChoices(SETUP_CONTROL_RECORD& control, size_t defaultIndex);
EFI_STATUS BuildBbsDeviceChoices(SETUP_CONTROL_RECORD& control, size_t defaultIndex);
// Also moves the control to the program's own package, with its prompt and help.
EFI_STATUS BuildLanguageOptions(SETUP_CONTROL_RECORD& control);

// The text of the option's name in the package: the id made for the option at `index` before, its text renewed when
// the name changed, or a new one while values were edited. NoString when it cannot be made.
EFI_STRING_ID GetBootOptionStringId(EFI_HII_HANDLE packages, size_t index);
EFI_STRING_ID GetDriverOptionStringId(EFI_HII_HANDLE packages, size_t index);
