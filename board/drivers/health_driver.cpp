/*
 * Plays a storage driver for up to four disks whose starting states come from a variable and live
 * in one global record. Installation fills that record, gives each disk a handle with its own
 * device path, registers the message strings and the settings form, and installs the naming and
 * health protocols last. After that the work is done in calls from outside: health queries read a
 * disk's state, a repair heals a disk that waits for one, and saved settings heal the disks that
 * wait for configuration. Both ways of healing also set a flag, so that the disk's next message
 * tells what was done.
 */
#include "board/drivers/health_driver.h"

#include "board/drivers/setup_forms.h"
#include "common/debug.h"
#include "common/device_path.h"
#include "common/pool.h"
#include "common/services.h"
#include "common/variables.h"
#include "generated/health_forms.h"
#include "uefi/component_name.h"
#include "uefi/driver_health.h"
#include "uefi/hii_config_access.h"
#include "uefi/hii_database.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace board {
namespace {

// Variable bytes past the fourth are ignored. GetControllerName keeps one text for each entry, so
// a larger table needs more texts there as well.
constexpr size_t MostDisks = 4;

// The texts of the driver's string package, by string id.
enum Message : EFI_STRING_ID {
    LanguageName = 1,
    DiskHealthy,
    DiskNeedsRepair,
    DiskNeedsConfiguration,
    DiskFailed,
    DiskNeedsReconnect,
    DiskNeedsRestart,
    DiskRepaired,
    DiskConfigured,
};
// The order must follow Message: a string's id is its position in the package, counted from 1.
// Texts[4], "The disk does not answer.", is therefore id 5, DiskFailed.
constexpr const char16_t* Texts[] = {
    u"English",
    u"The disk is healthy.",
    u"The disk's index is damaged; a repair rebuilds it.",
    u"The disk has no settings yet.",
    u"The disk does not answer.",
    u"The disk answers again once it is connected anew.",
    u"The disk's repair is finished when the system starts again.",
    u"The disk's index was rebuilt.",
    u"The disk's settings are saved.",
};
constexpr char Language[] = "en-US";

struct Disk {
    EFI_HANDLE handle = nullptr;
    EFI_DRIVER_HEALTH_STATUS status = EfiDriverHealthStatusHealthy;
    bool repaired = false;
    bool configured = false;
};

struct [[gnu::packed]] DiskPath {
    ACPI_HID_DEVICE_PATH root;
    PCI_DEVICE_PATH controller;
    VENDOR_DEVICE_PATH disk;
    EFI_DEVICE_PATH_PROTOCOL end;
};

struct HealthDriver {
    EFI_HANDLE handle = nullptr;
    EFI_HII_HANDLE strings = nullptr;
    // The configuration forms, on a handle of their own.
    EFI_HANDLE formsHandle = nullptr;
    // Null until PublishForms has registered the package list; a health query before that names no
    // form.
    EFI_HII_HANDLE forms = nullptr;
    std::array<Disk, MostDisks> disks;
    // The installed device path protocols point at these entries, so they must stay in place while
    // the handles exist.
    std::array<DiskPath, MostDisks> paths;
    size_t count = 0;
};

HealthDriver Driver;

// The package list of the driver's messages: one string package in English, then the end.
Bytes MakeStringPackages()
{
    // The blocks come first because the headers before them hold their size. When memory runs out
    // the result is empty, and the installer then goes on without messages.
    Bytes blocks;
    for (const char16_t* text : Texts) {
        if (!blocks.Append(0x14)) // a UCS-2 string
            return {};
        // The bound is inclusive, so that the closing null is stored too. Each character goes low
        // byte first: "English" takes 1 + 8 * 2 = 17 bytes with its block type.
        for (size_t i = 0; i <= std::char_traits<char16_t>::length(text); i++) {
            if (!blocks.Append(static_cast<uint8_t>(text[i])) || !blocks.Append(static_cast<uint8_t>(text[i] >> 8)))
                return {};
        }
    }
    if (!blocks.Append(0x00)) // the end block
        return {};
    // The package header, the header size, the string offset, the language window, the id of the
    // language's name and the language tag with its null: 4 + 4 + 4 + 32 + 2 + 6 = 52 bytes.
    constexpr size_t HeaderSize = 4 + 4 + 4 + 32 + 2 + sizeof(Language);
    const size_t packageSize = HeaderSize + blocks.size();
    const size_t listSize = sizeof(EFI_HII_PACKAGE_LIST_HEADER) + packageSize + sizeof(EFI_HII_PACKAGE_HEADER);
    Bytes list;
    if (!list.Resize(listSize))
        return {};
    uint8_t* at = list.data();
    const EFI_GUID guid = HealthCheckVendor;
    const auto put = [&at](const void* bytes, size_t size) {
        std::memcpy(at, bytes, size);
        at += size;
    };
    const uint32_t length = static_cast<uint32_t>(listSize);
    put(&guid, sizeof(guid));
    put(&length, sizeof(length));
    // The length fills the low 24 bits and the type the top 8: a length of 0x300 with type 4 gives
    // 0x04000300. The end package below is packed the same way.
    const uint32_t packageHeader = static_cast<uint32_t>(packageSize) | uint32_t{EFI_HII_PACKAGE_STRINGS} << 24;
    // The header size and the string offset are both 52, since the blocks start right after the
    // header.
    const uint32_t offsets[] = {static_cast<uint32_t>(HeaderSize), static_cast<uint32_t>(HeaderSize)};
    put(&packageHeader, sizeof(packageHeader));
    put(offsets, sizeof(offsets));
    at += 32; // no language window
    const EFI_STRING_ID name = LanguageName;
    put(&name, sizeof(name));
    put(Language, sizeof(Language));
    put(blocks.data(), blocks.size());
    const uint32_t end = sizeof(EFI_HII_PACKAGE_HEADER) | uint32_t{EFI_HII_PACKAGE_END} << 24;
    put(&end, sizeof(end));
    return list;
}

// Searches only the entries in use and returns null for a handle that is not one of the disks. The
// result points into the table, so callers get the disk's index by subtracting the table's start.
Disk* FindDisk(EFI_HANDLE controller)
{
    const auto disks = std::span{Driver.disks}.first(Driver.count);
    const auto found = std::ranges::find(disks, controller, &Disk::handle);
    return found == disks.end() ? nullptr : &*found;
}

EFI_STRING_ID MessageOf(const Disk& disk)
{
    if (disk.configured && disk.status == EfiDriverHealthStatusHealthy)
        return DiskConfigured;
    if (disk.repaired && disk.status == EfiDriverHealthStatusHealthy)
        return DiskRepaired;
    // Indexed by the status number, so the order must match the enumeration: status 3 gives
    // DiskFailed. The cap at 5 in InstallHealthDriver keeps the index inside the table.
    constexpr EFI_STRING_ID ByStatus[] = {DiskHealthy, DiskNeedsRepair,    DiskNeedsConfiguration,
                                          DiskFailed,  DiskNeedsReconnect, DiskNeedsRestart};
    return ByStatus[disk.status];
}

// The worst state among the disks stands for the driver.
EFI_DRIVER_HEALTH_STATUS OverallStatus()
{
    // Statuses compare by their numbers: disks at 0, 3 and 1 give 3.
    EFI_DRIVER_HEALTH_STATUS worst = EfiDriverHealthStatusHealthy;
    for (const Disk& disk : std::span{Driver.disks}.first(Driver.count))
        worst = std::max(worst, disk.status);
    return worst;
}

// A null controller asks about the driver as a whole and gets a state without message or form. The
// disks have no children, so a child handle is refused. The optional outputs are cleared before
// the controller is looked at, so a refused query leaves them null.
EFI_STATUS GetHealthStatus(EFI_DRIVER_HEALTH_PROTOCOL*, EFI_HANDLE controller, EFI_HANDLE child,
                           EFI_DRIVER_HEALTH_STATUS* status, EFI_DRIVER_HEALTH_HII_MESSAGE** messages,
                           EFI_HII_HANDLE* form)
{
    if (!status)
        return EFI_INVALID_PARAMETER;
    if (messages)
        *messages = nullptr;
    if (form)
        *form = nullptr;
    if (!controller) {
        if (child)
            return EFI_INVALID_PARAMETER;
        *status = OverallStatus();
        return EFI_SUCCESS;
    }
    const Disk* disk = FindDisk(controller);
    if (!disk || child)
        return EFI_UNSUPPORTED;
    *status = disk->status;
    // A disk without settings names the form that gives them.
    if (form && disk->status == EfiDriverHealthStatusConfigurationRequired)
        *form = Driver.forms;
    // The second entry stays zeroed and ends the list. If the allocation fails, the call still
    // succeeds and reports the state without a message.
    if (messages && Driver.strings) {
        // The caller frees the list.
        auto* list = static_cast<EFI_DRIVER_HEALTH_HII_MESSAGE*>(AllocZeroedPool(2 * sizeof(**messages)));
        if (list) {
            list[0] = {Driver.strings, MessageOf(*disk), 0};
            *messages = list;
        }
    }
    return EFI_SUCCESS;
}

// Heals only a disk that waits for repair. For a known disk in another state it succeeds without
// calling progress or changing anything, so a failed disk stays failed.
EFI_STATUS Repair(EFI_DRIVER_HEALTH_PROTOCOL*, EFI_HANDLE controller, EFI_HANDLE child,
                  EFI_DRIVER_HEALTH_REPAIR_NOTIFY progress)
{
    Disk* disk = controller ? FindDisk(controller) : nullptr;
    if (!disk || child)
        return EFI_UNSUPPORTED;
    if (disk->status != EfiDriverHealthStatusRepairRequired)
        return EFI_SUCCESS;
    // The whole repair is one step, reported as 1 of 1.
    if (progress)
        progress(1, 1);
    disk->status = EfiDriverHealthStatusHealthy;
    disk->repaired = true;
    PrintDebugMessage("Board: disk %d repaired\n", static_cast<uint32_t>(disk - Driver.disks.data()));
    return EFI_SUCCESS;
}

EFI_DRIVER_HEALTH_PROTOCOL Health{GetHealthStatus, Repair};

// The names are constant texts; callers do not free them.
EFI_STATUS GetDriverName(EFI_COMPONENT_NAME2_PROTOCOL*, const char* language, char16_t** name)
{
    if (!language || !name)
        return EFI_INVALID_PARAMETER;
    // The tag must match exactly; "en" alone is refused.
    if (std::strcmp(language, Language) != 0)
        return EFI_UNSUPPORTED;
    static char16_t text[] = u"Disk";
    *name = text;
    return EFI_SUCCESS;
}

EFI_STATUS GetControllerName(EFI_COMPONENT_NAME2_PROTOCOL*, EFI_HANDLE controller, EFI_HANDLE child,
                             const char* language, char16_t** name)
{
    if (!language || !name)
        return EFI_INVALID_PARAMETER;
    const Disk* disk = FindDisk(controller);
    if (!disk || child || std::strcmp(language, Language) != 0)
        return EFI_UNSUPPORTED;
    // Static, because the caller gets a pointer to the text itself. The disk's index picks the
    // text, so the first table entry is "Disk 1".
    static char16_t texts[MostDisks][8] = {u"Disk 1", u"Disk 2", u"Disk 3", u"Disk 4"};
    *name = texts[disk - Driver.disks.data()];
    return EFI_SUCCESS;
}

EFI_COMPONENT_NAME2_PROTOCOL Names{{GetDriverName, GetControllerName, Language}};

constexpr FormsHandlePath FormsPath = MakeFormsHandlePath(HealthCheckVendor);
const BoardStores Settings{health::BoardVarStores, &FormsPath.vendor.Header};

EFI_STATUS ExtractConfig(const EFI_HII_CONFIG_ACCESS_PROTOCOL*, const char16_t* request, const char16_t** progress,
                         char16_t** results)
{
    return ExtractStores(Settings, request, progress, results);
}

// Saved settings are what a disk that needs configuration waits for.
EFI_STATUS RouteConfig(const EFI_HII_CONFIG_ACCESS_PROTOCOL*, const char16_t* configuration, const char16_t** progress)
{
    // The settings are stored first; if that fails, the disks go on waiting for configuration.
    const EFI_STATUS status = RouteStores(Settings, configuration, progress);
    if (EFI_ERROR(status))
        return status;
    // The settings belong to no single disk, so one save heals all that wait: states 2, 1, 2
    // become 0, 1, 0.
    for (Disk& disk : std::span{Driver.disks}.first(Driver.count)) {
        if (disk.status != EfiDriverHealthStatusConfigurationRequired)
            continue;
        disk.status = EfiDriverHealthStatusHealthy;
        disk.configured = true;
        PrintDebugMessage("Board: disk %d configured\n", static_cast<uint32_t>(&disk - Driver.disks.data()));
    }
    return EFI_SUCCESS;
}

EFI_STATUS Callback(const EFI_HII_CONFIG_ACCESS_PROTOCOL*, EFI_BROWSER_ACTION, EFI_QUESTION_ID, uint8_t,
                    EFI_IFR_TYPE_VALUE*, EFI_BROWSER_ACTION_REQUEST*)
{
    // No question is handled while the form is open; the settings arrive through RouteConfig.
    return EFI_UNSUPPORTED;
}

const EFI_HII_CONFIG_ACCESS_PROTOCOL SettingsAccess{ExtractConfig, RouteConfig, Callback};

EFI_STATUS PublishForms(const EFI_HII_DATABASE_PROTOCOL* database)
{
    // The handle must exist before the package list is registered on it, because the browser
    // reaches the settings through the Config Access protocol on that handle.
    const EFI_STATUS status = BootServices->InstallMultipleProtocolInterfaces(
        &Driver.formsHandle, &EFI_DEVICE_PATH_PROTOCOL::Guid, &FormsPath, &EFI_HII_CONFIG_ACCESS_PROTOCOL::Guid,
        &SettingsAccess, nullptr);
    if (EFI_ERROR(status))
        return status;
    const auto* list =
        reinterpret_cast<const EFI_HII_PACKAGE_LIST_HEADER*>(health::BoardFormSets[0].packageList.data());
    return database->NewPackageList(database, list, Driver.formsHandle, &Driver.forms);
}

} // namespace

EFI_STATUS InstallHealthDriver()
{
    const Bytes states = ReadVariableToPool(u"HealthCheck", HealthCheckVendor);
    if (states.empty())
        return EFI_NOT_FOUND;
    Driver.count = std::min(states.size(), MostDisks);
    for (size_t i = 0; i < Driver.count; i++) {
        Disk& disk = Driver.disks[i];
        // Larger values are capped at the last state, which keeps MessageOf's table lookup in
        // range: bytes 1, 2, 9 give three disks with states 1, 2 and 5.
        disk.status = static_cast<EFI_DRIVER_HEALTH_STATUS>(std::min<uint8_t>(states[i], 5));
        EFI_GUID guid = HealthCheckVendor;
        // Each disk needs a device path of its own. The vendor GUID ends in 0x58, so the first
        // disk gets 0x59 and the second 0x5A, while the forms' handle keeps the plain GUID.
        guid.Data4[7] = static_cast<uint8_t>(guid.Data4[7] + i + 1);
        Driver.paths[i] = {{NodeHeader<ACPI_HID_DEVICE_PATH>(), 0x0A0341D0, 0},
                           {NodeHeader<PCI_DEVICE_PATH>(), 0, 0x1E},
                           {NodeHeader<VENDOR_DEVICE_PATH>(), guid},
                           EndOfDevicePath};
        if (const EFI_STATUS status = InstallProtocol(disk.handle, EFI_DEVICE_PATH_PROTOCOL::Guid, &Driver.paths[i]);
            EFI_ERROR(status))
            return status;
    }
    // Messages and forms are extras: without the database, or when registering them fails, the
    // driver is still installed. They come before the health protocol so that its first caller can
    // already get them.
    if (const auto* database = LocateProtocol<EFI_HII_DATABASE_PROTOCOL>()) {
        const Bytes list = MakeStringPackages();
        if (!list.empty())
            database->NewPackageList(database, reinterpret_cast<const EFI_HII_PACKAGE_LIST_HEADER*>(list.data()),
                                     nullptr, &Driver.strings);
        if (const EFI_STATUS status = PublishForms(database); EFI_ERROR(status))
            PrintDebugMessage("Board: the health driver's forms: %r\n", status);
    }
    EFI_STATUS status = InstallProtocol(Driver.handle, EFI_COMPONENT_NAME2_PROTOCOL::Guid, &Names);
    if (!EFI_ERROR(status))
        status = InstallProtocol(Driver.handle, EFI_DRIVER_HEALTH_PROTOCOL::Guid, &Health);
    PrintDebugMessage("Board: health driver for %d disks: %r\n", Driver.count, status);
    return status;
}

void CountHealthDrivers()
{
    // Counts every handle that carries the protocol, this driver's included. The 64-bit type gives
    // the variable its 8 bytes.
    const uint64_t count = LocateHandles(EFI_DRIVER_HEALTH_PROTOCOL::Guid).size();
    WriteVariable(u"HealthDriverCount", HealthDriverCountVendor, VolatileVariable, BytesOf(count));
}

} // namespace board
