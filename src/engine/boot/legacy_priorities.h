// The boot priorities of the BBS devices before a legacy boot, and the legacy boot itself.
#pragma once

#include "engine/boot/boot_options.h"

#include <span>

EFI_STATUS SetLegacyPrioritiesForEntry(const BOOT_OPTION& option, size_t device);
EFI_STATUS SetLegacyPrioritiesForOption(const BOOT_OPTION& option, std::span<const uint16_t> remaining);

// EFI_UNSUPPORTED without a Legacy BIOS.
EFI_STATUS LegacyBoot(const DevicePath* path);
