// The board's setup forms: published in the HII database for the setup to show, with the variables behind them and
// the configuration access through which the setup reads and writes those variables.
#pragma once

#include "board/drivers/board_forms.h"
#include "uefi/hii.h"
#include "uefi/hii_config_access.h"

#include <span>

namespace board {

// Makes those of its variables that are missing, with their defaults, then publishes the form sets on a handle of
// their own.
EFI_STATUS StartSetupForms();

// What StartSetupForms published: the driver handle and a package list handle for each form set.
EFI_HANDLE SetupFormsHandle();
std::span<const EFI_HII_HANDLE> SetupFormsPackageLists();

extern const EFI_HII_CONFIG_ACCESS_PROTOCOL SetupConfigAccess;

} // namespace board
