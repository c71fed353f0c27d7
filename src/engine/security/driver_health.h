// The platform's driver health: the drivers that report on the health of their controllers, the controllers one of
// them reports on, a display text for each with its status, and what a status asks for: show the driver's
// messages, repair, open its configuration form, reconnect the controller, or repair everything and reboot.
#pragma once

#include "common/text.h"
#include "engine/setup_records.h"
#include "uefi/device_path.h"
#include "uefi/driver_health.h"

struct EFI_DRIVER_HEALTH_PROTOCOL;

struct DRIVER_HEALTH_ENTRY {
    EFI_HANDLE controller;
    EFI_HANDLE child; // null for the controller itself
    EFI_DRIVER_HEALTH_STATUS status;
};

// The text of each status; empty for one above the last.
WideString DriverHealthStatusText(uint32_t status);

// "Name     Status" of the n-th driver that reports its health; the name alone when its status cannot be had.
WideString GetDriverHealthName(uint16_t driver);
// Makes the list of the n-th driver's controllers and children afresh and counts them into "DrvHealthCtrlCnt".
EFI_STATUS RefreshDriverHealthList(uint16_t driver);
size_t DriverHealthEntryCount();
DRIVER_HEALTH_ENTRY* DriverHealthEntry(size_t index);
// "Name     Status" of an entry, whose status it asks again; empty when the driver does not answer.
WideString GetDriverHealthItemText(DRIVER_HEALTH_ENTRY& entry);
// Does what the index-th entry's status asks for; the control is the driver-health item that was chosen.
void RunDriverHealthAction(const SETUP_CONTROL_RECORD& control, size_t index);
// Success when the device's driver reports it healthy, after a repair when it asked for one.
EFI_STATUS CheckBootDeviceHealth(const EFI_DEVICE_PATH_PROTOCOL* path);
void FreeDriverHealthList();
