// Boot options that name a USB device by its identity rather than by where it is plugged in.
#pragma once

#include "common/device_path.h"

// The file system on a matching USB device from which the removable-media file loads; null when none.
EFI_HANDLE FindUsbBootHandle(const DevicePath* path);
