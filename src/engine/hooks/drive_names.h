// Boot options on hard drives named after the drive and the board port it hangs on, as the board's silkscreen
// calls them, and the storage controllers the board's pages tell apart.
#pragma once

#include "common/text.h"
#include "uefi/device_path.h"

// The port labels of GetDrivePortNumber: 0 to 7 a SATA port, 4 also the M.2 socket, NoDrivePort when none fits.
constexpr uint8_t NoDrivePort = 255;
constexpr uint8_t M2DrivePort = 4;

void AddPortToBootOptionNames();
// The description with the drive's port and name, or " (Drive not present)"; empty when it stays as it is.
WideString DescribeBootDrive(const EFI_DEVICE_PATH_PROTOCOL* path, WideView description);
// The handle of the whole disk that a partition's block device lies on; the handle itself when it is no partition.
EFI_HANDLE WholeDiskHandle(EFI_HANDLE handle);
// The name the disk's drivers give it, at most 100 characters and without trailing spaces; empty when none does.
WideString GetDriveName(EFI_HANDLE disk);
uint8_t GetDrivePortNumber(EFI_HANDLE disk);
// True when a driver that has the controller open (for `child`, when one is given) names it.
bool GetControllerNameFromDriver(EFI_HANDLE controller, EFI_HANDLE child, WideString& name, bool& named_as_child);
