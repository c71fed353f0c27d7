// The board's handlers that adjust the setup model when the advanced mode opens, keep board settings consistent as
// values are saved, loaded as defaults or discarded, report the secure-boot keys and the TPM to the setup pages, and
// prepare the hardware before the reset that ends setup; and three platform checks of the front end.
#pragma once

#include "uefi/base.h"
#include "uefi/device_path.h"

void AdjustSetupItemsDefault();
void RegisterVgaNotFoundNotify();
void CountSetupSaves();
void ApplySecureBootKeyDefaults();
void ApplyTpmPcrBankDefaults();
void ClearCmosFlagBit();
void NotifyBoardNodes();

// Success, or EFI_SECURITY_VIOLATION unless the data is a row of well-formed signature lists that ends with the last.
EFI_STATUS CheckSignatureLists(const uint8_t* data, size_t size, uint32_t* count);
EFI_STATUS PublishSecureBootState();

EFI_STATUS ReadPlatformVariant(uint8_t* variant, uint8_t* flag);
bool CheckCpuSignature();
// 1 for a SATA or non-volatile memory controller of the processor's own, 0 for the chipset's and anything else.
uint8_t ClassifyStorageController(const EFI_DEVICE_PATH_PROTOCOL* path);
