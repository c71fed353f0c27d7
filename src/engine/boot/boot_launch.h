// Handing the machine to a boot option: "BootCurrent", ready-to-boot, the board hooks around the boot, the image
// with the removable-media fallback, and the screen put back when the image returns.
#pragma once

#include "common/device_path.h"

#include <span>

// By index in list order, as the boot menus count.
EFI_STATUS LaunchBootEntry(size_t index);
// By number; `remaining` is the rest of the order from this option on, for the legacy priorities.
EFI_STATUS LaunchBootOption(uint16_t number, std::span<const uint16_t> remaining = {});
EFI_STATUS LaunchBootImage(const DevicePath* path, ByteSpan loadOptions, bool report);
EFI_STATUS LaunchFirmwareVolumeFile(const EFI_GUID& file);
EFI_STATUS LaunchFileOnDevices(WideView path);

// The path of a partition in place of a short-form hard-drive path; null when no partition matches.
OwnedDevicePath ExpandHardDrivePath(const DevicePath* path);

constexpr char16_t RemovableMediaBootFile[] = u"\\EFI\\BOOT\\BOOTX64.EFI";

void ShowSecureBootViolation(EFI_STATUS status);
void ShowImageLoadDenied(EFI_STATUS status);
