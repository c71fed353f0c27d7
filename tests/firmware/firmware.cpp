/*
 * Holds the system, boot and runtime tables and has each simulated service fill in its part. The
 * order in InstallFirmware matters: the tables are made known first, and the event and handle
 * services stand before the keyboard, console and display, which install protocols.
 */
#include "tests/firmware/firmware.h"

#include "common/services.h"
#include "tests/firmware/acpi_tables.h"
#include "tests/firmware/clock.h"
#include "tests/firmware/display.h"
#include "tests/firmware/events.h"
#include "tests/firmware/handles.h"
#include "tests/firmware/hii_database.h"
#include "tests/firmware/images.h"
#include "tests/firmware/keyboard.h"
#include "tests/firmware/memory.h"
#include "tests/firmware/nvram.h"
#include "tests/firmware/processor.h"
#include "tests/firmware/text_console.h"

#include <cstdio>
#include <cstdlib>
#include <zlib.h>

namespace sim {
namespace {

EFI_BOOT_SERVICES Boot{.Hdr = {.HeaderSize = sizeof(Boot)}};
EFI_RUNTIME_SERVICES Runtime{.Hdr = {.HeaderSize = sizeof(Runtime)}};
EFI_SYSTEM_TABLE Table{.FirmwareVendor = u"Simulation", .RuntimeServices = &Runtime, .BootServices = &Boot};

EFI_STATUS CalculateCrc32(const void* data, size_t size, uint32_t* crc)
{
    // No data is an error here, not a checksum of 0.
    if (!data || size == 0)
        return EFI_INVALID_PARAMETER;
    *crc = static_cast<uint32_t>(crc32_z(0, static_cast<const Bytef*>(data), size));
    return EFI_SUCCESS;
}

} // namespace

void InstallFirmware()
{
    // Comes first, since the installers below write their functions through BootServices.
    KeepServiceTables(nullptr, &Table);
    Boot.CalculateCrc32 = CalculateCrc32;
    InstallMemoryServices();
    InstallEventServices();
    InstallHandleServices();
    InstallClockServices();
    InstallVariableServices();
    InstallResetService();
    InstallHiiDatabase();
    InstallUnicodeCollation();
    InstallDevicePathToText();
    InstallKeyboard();
    InstallTextConsole();
    InstallDisplay();
    InstallImageServices();
    InstallAcpiTables();
}

EFI_SYSTEM_TABLE& System()
{
    return Table;
}

void Fatal(const std::string& reason)
{
    // Standard error is not buffered, so the message is out before abort ends the process without
    // cleaning up.
    std::fprintf(stderr, "Simulated firmware: %s\n", reason.c_str());
    std::abort();
}

} // namespace sim
