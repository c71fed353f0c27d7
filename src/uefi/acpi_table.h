// Installing ACPI tables.
#pragma once

#include "uefi/base.h"

struct EFI_ACPI_TABLE_PROTOCOL {
    static constexpr EFI_GUID Guid = "FFE06BDD-6107-46A6-7BB2-5A9C7EC5275C"_guid;

    EFI_STATUS (*InstallAcpiTable)(EFI_ACPI_TABLE_PROTOCOL*, const void* table, size_t size, size_t* key);
    EFI_STATUS (*UninstallAcpiTable)(EFI_ACPI_TABLE_PROTOCOL*, size_t key);
};
