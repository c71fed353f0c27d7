// What the early boot phase hands over: the HOB list and the boot mode in it.
#pragma once

#include "uefi/hob.h"

// The first HOB, or null when the platform publishes no list.
const EFI_HOB_HANDOFF_INFO_TABLE* FindHobList();

// A full-configuration boot when there is no list.
EFI_BOOT_MODE GetBootMode();
