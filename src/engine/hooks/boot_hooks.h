// The board's handlers around the POST screen, setup entry and the launch of a boot option: board drivers told of
// each step, ACPI and SMBIOS pointers placed for legacy operating systems, a loader that the board chooses, a
// legacy boot retried, and the resets that the platform asks for.
#pragma once

#include "uefi/base.h"

void ResetOnPendingRequest();
void SignalConsoleInReady();
void NotifyPostKeyProtocol();
void NotifySetupEntryProtocol();
void ClearMemoryBeforeLegacyBoot();
void SetLegacyRegionWritable(bool writable);
EFI_STATUS PrepareAcpiBeforeBoot();
EFI_STATUS NotifyBeforeBoot();
EFI_STATUS NotifyAfterBoot();
EFI_STATUS LaunchOsLoader();
void LegacyBootCurrentOption();
void ResetOnFlashUpdateBoot();
void CancelBootTimer();
