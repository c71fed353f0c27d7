#include "tests/firmware/acpi_tables.h"

#include "common/services.h"
#include "tests/firmware/firmware.h"
#include "uefi/acpi_table.h"

namespace sim {
namespace {

struct State {
    std::map<size_t, std::vector<uint8_t>> tables;
    size_t nextKey = 1;
    size_t failing = 0;
};

State& Tables()
{
    return Lasting<State>();
}

EFI_STATUS Install(EFI_ACPI_TABLE_PROTOCOL*, const void* table, size_t size, size_t* key)
{
    if (!table || size < 36 || !key)
        return EFI_INVALID_PARAMETER;
    const auto* bytes = static_cast<const uint8_t*>(table);
    uint8_t sum = 0;
    for (size_t i = 0; i < size; ++i)
        sum = static_cast<uint8_t>(sum + bytes[i]);
    // The firmware makes the checksum itself; a table that does not add up would show an error in the system.
    if (sum != 0)
        Fatal("an ACPI table whose bytes do not sum to zero");
    if (Tables().failing > 0) {
        --Tables().failing;
        return EFI_OUT_OF_RESOURCES;
    }
    *key = Tables().nextKey++;
    Tables().tables[*key] = {bytes, bytes + size};
    return EFI_SUCCESS;
}

EFI_STATUS Uninstall(EFI_ACPI_TABLE_PROTOCOL*, size_t key)
{
    return Tables().tables.erase(key) ? EFI_SUCCESS : EFI_NOT_FOUND;
}

EFI_ACPI_TABLE_PROTOCOL Protocol{Install, Uninstall};

} // namespace

void InstallAcpiTables()
{
    InstallProtocolOnNewHandle(EFI_ACPI_TABLE_PROTOCOL::Guid, &Protocol);
}

std::map<size_t, std::vector<uint8_t>>& AcpiTables()
{
    return Tables().tables;
}

void FailAcpiInstalls(size_t count)
{
    Tables().failing = count;
}

} // namespace sim
