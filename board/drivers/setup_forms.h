// The board's setup forms: published in the HII database for the setup to show, with the variables behind them and
// the configuration access through which the setup reads and writes those variables.
#pragma once

#include "board/drivers/board_forms.h"
#include "common/device_path.h"
#include "uefi/device_path.h"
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

// The device path of a handle that publishes a driver's forms: one vendor node that names the driver.
struct [[gnu::packed]] FormsHandlePath {
    VENDOR_DEVICE_PATH vendor;
    EFI_DEVICE_PATH_PROTOCOL end;
};

constexpr FormsHandlePath MakeFormsHandlePath(const EFI_GUID& vendor)
{
    return {{NodeHeader<VENDOR_DEVICE_PATH>(), vendor}, EndOfDevicePath};
}

// The buffer variables behind one driver's form sets, and the device path of the handle that publishes them, which
// every configuration string for them names.
struct BoardStores {
    std::span<const BoardVarStore> stores;
    const EFI_DEVICE_PATH_PROTOCOL* path;
};

// The two halves of a configuration access over such variables. A variable that is not stored yet reads as its
// defaults; a configuration is checked whole before any variable is written.
EFI_STATUS ExtractStores(const BoardStores& set, const char16_t* request, const char16_t** progress,
                         char16_t** results);
EFI_STATUS RouteStores(const BoardStores& set, const char16_t* configuration, const char16_t** progress);

} // namespace board
