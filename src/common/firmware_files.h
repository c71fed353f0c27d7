// Sections of the files in the platform's firmware volumes.
#pragma once

#include "common/vector.h"
#include "uefi/firmware_volume.h"

EFI_STATUS ReadFvSection(const EFI_FIRMWARE_VOLUME2_PROTOCOL& volume, const EFI_GUID& file, uint8_t sectionType,
                         size_t instance, Bytes& data);

// The raw section of the file in the first volume that has it; empty when none has.
Bytes ReadFvRawSection(const EFI_GUID& file);
