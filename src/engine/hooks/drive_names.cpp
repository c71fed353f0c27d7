#include "engine/hooks/drive_names.h"

#include "common/device_path.h"
#include "common/format.h"
#include "common/pool.h"
#include "common/services.h"
#include "engine/boot/boot_launch.h"
#include "engine/boot/boot_options.h"
#include "engine/text/strings.h"
#include "generated/string_ids.h"
#include "uefi/block_io.h"
#include "uefi/component_name.h"
#include "uefi/disk_info.h"
#include "uefi/disk_io.h"
#include "uefi/pci_io.h"
#include "uefi/simple_file_system.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace {

constexpr size_t MostNameCharacters = 100;
constexpr uint32_t OpenedByChildController = 0x08;
constexpr uint32_t OpenedByDriver = 0x10;
constexpr uint8_t PciFunctionOfSecondIde = 5;
constexpr uint8_t AtapiLabels = 6;

// The chipset's SATA controller numbers its ports apart from the board's silkscreen.
constexpr std::array<uint32_t, 5> ChipsetSata{0x43B51022, 0x43B61022, 0x43B71022, 0x43B81022, 0x43C81022};
constexpr std::array<uint8_t, 8> ChipsetPortLabels{1, 2, 5, 6, 3, 4, 7, 8};
constexpr std::array<uint16_t, 2> SouthbridgeSata{0x7901, 0x7904};

// The path without its last node; empty when nothing would remain.
OwnedDevicePath WithoutLastNode(const DevicePath* path)
{
    const DevicePath* last = path ? LastNode(path) : nullptr;
    if (!last || last == path)
        return {};
    const size_t length = reinterpret_cast<const uint8_t*>(last) - reinterpret_cast<const uint8_t*>(path);
    auto* bytes = static_cast<uint8_t*>(AllocZeroedPool(length + sizeof(DevicePath)));
    if (!bytes)
        return {};
    std::copy_n(reinterpret_cast<const uint8_t*>(path), length, bytes);
    std::memcpy(bytes + length, &EndOfDevicePath, sizeof(DevicePath));
    return OwnedDevicePath{reinterpret_cast<DevicePath*>(bytes)};
}

EFI_HANDLE LocateOnPath(const EFI_GUID& protocol, const DevicePath* path)
{
    EFI_HANDLE handle = nullptr;
    const DevicePath* remaining = path;
    return path && !EFI_ERROR(BootServices->LocateDevicePath(&protocol, &remaining, &handle)) ? handle : nullptr;
}

bool NameFromAgent(EFI_HANDLE agent, EFI_HANDLE controller, EFI_HANDLE child, WideString& name)
{
    char16_t* found = nullptr;
    if (auto* names = HandleProtocol<EFI_COMPONENT_NAME2_PROTOCOL>(agent)) {
        for (const char* language : {"en-US", "en"}) {
            if (!EFI_ERROR(names->GetControllerName(names, controller, child, language, &found)) && found) {
                name = WideString::Copy(WideView{found});
                return true;
            }
        }
    }
    if (auto* names = HandleProtocol<EFI_COMPONENT_NAME_PROTOCOL>(agent)) {
        if (!EFI_ERROR(names->GetControllerName(names, controller, child, "eng", &found)) && found) {
            name = WideString::Copy(WideView{found});
            return true;
        }
    }
    return false;
}

WideString Trimmed(WideView name)
{
    name = name.substr(0, MostNameCharacters);
    while (!name.empty() && name.back() == u' ')
        name.remove_suffix(1);
    return WideString::Copy(name);
}

template <size_t N, typename T>
bool Contains(const std::array<T, N>& list, T value)
{
    return std::find(list.begin(), list.end(), value) != list.end();
}

uint8_t Label(uint32_t port)
{
    return port < NoDrivePort ? static_cast<uint8_t>(port) : NoDrivePort;
}

} // namespace

void AddPortToBootOptionNames()
{
    for (BOOT_OPTION& option : BootOptions) {
        const DevicePath* path = option.Path();
        if (!path || option.devicePath.size() < sizeof(DevicePath) || path->Type != MEDIA_DEVICE_PATH ||
            path->SubType != MEDIA_HARDDRIVE_DP)
            continue;
        if (WideString described = DescribeBootDrive(path, option.description.View()))
            option.description = std::move(described);
    }
}

WideString DescribeBootDrive(const EFI_DEVICE_PATH_PROTOCOL* path, WideView description)
{
    const OwnedDevicePath full = ExpandHardDrivePath(path);
    if (!full)
        return {};
    if (!LocateOnPath(EFI_SIMPLE_FILE_SYSTEM_PROTOCOL::Guid, full.get())) {
        const WideString absent = GetHiiString(OwnPackageList(), Str::DriveNotPresent);
        return absent ? FormatText(absent, description) : WideString{};
    }
    EFI_HANDLE partition = LocateOnPath(EFI_BLOCK_IO_PROTOCOL::Guid, full.get());
    if (!partition)
        return {};
    EFI_HANDLE disk = WholeDiskHandle(partition);
    if (disk == partition)
        return {};
    const WideString name = GetDriveName(disk);
    switch (const uint8_t port = GetDrivePortNumber(disk)) {
    case NoDrivePort:
        return name && !name.IsEmpty() ? FormatText(u"%s (%s)", description, name) : WideString::Copy(description);
    case M2DrivePort:
        return FormatText(u"%s (%s%s)", description, u"M.2: ", name);
    default:
        return FormatText(u"%s (SATA6G_%d: %s)", description, port + 1, name);
    }
}

EFI_HANDLE WholeDiskHandle(EFI_HANDLE handle)
{
    for (;;) {
        const auto* block = HandleProtocol<EFI_BLOCK_IO_PROTOCOL>(handle);
        if (!block || !block->Media || !block->Media->LogicalPartition)
            return handle;
        const OwnedDevicePath shorter = WithoutLastNode(HandleProtocol<EFI_DEVICE_PATH_PROTOCOL>(handle));
        EFI_HANDLE parent = LocateOnPath(EFI_BLOCK_IO_PROTOCOL::Guid, shorter.get());
        if (!parent || parent == handle)
            return handle;
        handle = parent;
    }
}

bool GetControllerNameFromDriver(EFI_HANDLE controller, EFI_HANDLE child, WideString& name, bool& named_as_child)
{
    EFI_GUID** protocols = nullptr;
    size_t protocolCount = 0;
    if (EFI_ERROR(BootServices->ProtocolsPerHandle(controller, &protocols, &protocolCount)))
        return false;
    const Owned<EFI_GUID*> protocolList{protocols};
    for (size_t p = 0; p < protocolCount; ++p) {
        // Disk I/O is opened by every file-system driver, none of which knows the drive's name.
        if (*protocols[p] == EFI_DISK_IO_PROTOCOL::Guid)
            continue;
        EFI_OPEN_PROTOCOL_INFORMATION_ENTRY* records = nullptr;
        size_t recordCount = 0;
        if (EFI_ERROR(BootServices->OpenProtocolInformation(controller, protocols[p], &records, &recordCount)))
            continue;
        const Owned<EFI_OPEN_PROTOCOL_INFORMATION_ENTRY> recordList{records};
        for (size_t r = 0; r < recordCount; ++r) {
            const EFI_OPEN_PROTOCOL_INFORMATION_ENTRY& record = records[r];
            const bool fits = child ? (record.Attributes & OpenedByChildController) && record.ControllerHandle == child
                                    : (record.Attributes & OpenedByDriver) != 0;
            if (fits && NameFromAgent(record.AgentHandle, controller, child, name)) {
                named_as_child = child != nullptr;
                return true;
            }
        }
    }
    return false;
}

WideString GetDriveName(EFI_HANDLE disk)
{
    WideString name;
    bool asChild = false;
    if (GetControllerNameFromDriver(disk, nullptr, name, asChild))
        return Trimmed(name.View());
    // Bus drivers name their children: ask each handle up the path for the disk.
    OwnedDevicePath path = CloneDevicePath(HandleProtocol<EFI_DEVICE_PATH_PROTOCOL>(disk));
    while ((path = WithoutLastNode(path.get()))) {
        EFI_HANDLE parent = LocateOnPath(EFI_DEVICE_PATH_PROTOCOL::Guid, path.get());
        if (parent && parent != disk && GetControllerNameFromDriver(parent, disk, name, asChild) && asChild)
            return Trimmed(name.View());
    }
    return {};
}

uint8_t GetDrivePortNumber(EFI_HANDLE disk)
{
    const DevicePath* path = HandleProtocol<EFI_DEVICE_PATH_PROTOCOL>(disk);
    auto* info = HandleProtocol<EFI_DISK_INFO_PROTOCOL>(disk);
    if (!path || !info)
        return NoDrivePort;
    const DevicePath* messaging = nullptr;
    const PCI_DEVICE_PATH* pci = nullptr;
    for (const DevicePath* node = path; !IsEndNode(node); node = NextNode(node)) {
        if (node->Type == MESSAGING_DEVICE_PATH)
            messaging = node;
        if (const auto* found = NodeAs<PCI_DEVICE_PATH>(node))
            pci = found;
    }
    uint32_t channel = 0;
    uint32_t device = 0;
    if (!messaging || !pci || EFI_ERROR(info->WhichIde(info, &channel, &device)))
        return NoDrivePort;
    if (messaging->SubType == MSG_NVME_NAMESPACE_DP)
        return NoDrivePort;
    if (messaging->SubType == MSG_ATAPI_DP) {
        const uint64_t label = channel + 2ull * device + (pci->Function == PciFunctionOfSecondIde ? 4 : 0);
        return label < AtapiLabels ? static_cast<uint8_t>(label) : NoDrivePort;
    }
    EFI_HANDLE controller = LocateOnPath(EFI_PCI_IO_PROTOCOL::Guid, path);
    auto* pciIo = controller ? HandleProtocol<EFI_PCI_IO_PROTOCOL>(controller) : nullptr;
    uint32_t identifier = 0;
    if (!pciIo || EFI_ERROR(pciIo->Pci.Read(pciIo, EfiPciIoWidthUint32, 0, 1, &identifier)))
        return NoDrivePort;
    const auto deviceId = static_cast<uint16_t>(identifier >> 16);
    const uint32_t port = channel;
    if (pci->Device == 0 && pci->Function == 1 && Contains(ChipsetSata, identifier))
        return port < ChipsetPortLabels.size() ? static_cast<uint8_t>(ChipsetPortLabels[port] - 1) : NoDrivePort;
    if (pci->Device == 0x11 && pci->Function == 0)
        return port == 1 ? M2DrivePort : Label(port);
    if (pci->Device == 0 && pci->Function == 2 && Contains(SouthbridgeSata, deviceId))
        return port == 3 ? M2DrivePort : Label(port);
    if (pci->Device == 0 && pci->Function == 0 && Contains(SouthbridgeSata, deviceId))
        return port == 1 || port == 5 ? M2DrivePort : Label(port);
    return NoDrivePort;
}
