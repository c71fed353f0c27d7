#include "engine/post/boot_logo_table.h"

#include "common/bytes.h"
#include "common/services.h"
#include "uefi/acpi_table.h"

#include <cstring>

BOOT_LOGO_STATE BootLogo;

namespace {

template <size_t Size, size_t Length>
void CopyId(char (&field)[Size], const char (&id)[Length])
{
    std::memset(field, 0, Size);
    std::memcpy(field, id, std::min(Size, std::strlen(id)));
}

} // namespace

uint8_t BootLogoChecksum(const BOOT_LOGO_TABLE& table)
{
    uint8_t sum = 0;
    for (const uint8_t byte : BytesOf(table))
        sum = static_cast<uint8_t>(sum + byte);
    return sum;
}

Owned<BOOT_LOGO_TABLE> BuildBootLogoTable(uint64_t imageAddress, uint32_t x, uint32_t y, bool shown)
{
    auto table = MakeOwned<BOOT_LOGO_TABLE>();
    if (!table)
        return table;
    std::memcpy(table->Signature, "BGRT", 4);
    table->Length = sizeof(BOOT_LOGO_TABLE);
    table->Revision = 1;
    CopyId(table->OemId, BootLogoOemId);
    CopyId(table->OemTableId, BootLogoOemTableId);
    table->OemRevision = 1;
    std::memcpy(table->CreatorId, "Tyv ", 4);
    table->CreatorRevision = 1;
    table->Version = 1;
    table->Status = shown ? 1 : 0;
    table->ImageType = 0;
    table->ImageAddress = imageAddress;
    table->ImageOffsetX = x;
    table->ImageOffsetY = y;
    table->Checksum = static_cast<uint8_t>(-BootLogoChecksum(*table));
    return table;
}

EFI_STATUS PublishBootLogoTable(Owned<uint8_t> image, uint32_t x, uint32_t y, bool shown)
{
    auto* acpi = LocateProtocol<EFI_ACPI_TABLE_PROTOCOL>();
    if (!acpi)
        return EFI_NOT_FOUND;
    auto table = BuildBootLogoTable(reinterpret_cast<uintptr_t>(image.get()), x, y, shown);
    if (!table)
        return EFI_OUT_OF_RESOURCES;
    size_t key = 0;
    const EFI_STATUS status = acpi->InstallAcpiTable(acpi, table.get(), sizeof(BOOT_LOGO_TABLE), &key);
    if (EFI_ERROR(status))
        return status;
    BootLogo.table = std::move(table);
    BootLogo.key = key;
    BootLogo.image = std::move(image);
    return status;
}

void ClearBootLogoStatus()
{
    BOOT_LOGO_TABLE* table = BootLogo.table.get();
    if (!table)
        return;
    table->Status = 0;
    // Made again from the bytes, so that clearing twice keeps the sum at zero.
    table->Checksum = 0;
    table->Checksum = static_cast<uint8_t>(-BootLogoChecksum(*table));
    auto* acpi = LocateProtocol<EFI_ACPI_TABLE_PROTOCOL>();
    if (!acpi || EFI_ERROR(acpi->UninstallAcpiTable(acpi, BootLogo.key)))
        return;
    size_t key = 0;
    if (!EFI_ERROR(acpi->InstallAcpiTable(acpi, table, sizeof(BOOT_LOGO_TABLE), &key)))
        BootLogo.key = key;
    else
        BootLogo = {}; // uninstalled, and it cannot come back
}

void RemoveBootLogoTable()
{
    if (!BootLogo.table)
        return;
    auto* acpi = LocateProtocol<EFI_ACPI_TABLE_PROTOCOL>();
    if (!acpi || EFI_ERROR(acpi->UninstallAcpiTable(acpi, BootLogo.key)))
        return;
    BootLogo = {};
}
