// Drives named after the board's port they hang on, and the storage controllers that the board's pages tell apart.
#include "common/device_path.h"
#include "common/services.h"
#include "engine/hooks/board_hooks.h"
#include "engine/hooks/drive_names.h"
#include "engine/text/languages.h"
#include "tests/firmware/handles.h"
#include "tests/firmware/hardware.h"
#include "tests/firmware/images.h"
#include "tests/firmware/machine.h"
#include "tests/host/support/test.h"
#include "uefi/component_name.h"
#include "uefi/disk_info.h"
#include "uefi/pci_io.h"

#include <cstring>
#include <list>
#include <string>
#include <vector>

namespace {

// Lays out 32 bytes: a 12-byte root bridge node, a 6-byte PCI node, a 10-byte port node and a
// 4-byte end node. The Disk constructor cuts after byte 18, so a change in the size of the first
// two nodes must be followed there. The port field stays 0 whatever port a test asks for, so a
// label that depends on the port has to come from WhichIde.
std::vector<uint8_t> Path(uint8_t pciDevice, uint8_t pciFunction, uint8_t messagingSubType)
{
    return {0x02,        0x01,
            0x0C,        0x00,
            0xD0,        0x41,
            0x03,        0x0A,
            0x00,        0x00,
            0x00,        0x00, // the root bridge
            0x01,        0x01,
            0x06,        0x00,
            pciFunction, pciDevice, // the controller
            0x03,        messagingSubType,
            0x0A,        0x00,
            0x00,        0x00,
            0xFF,        0xFF,
            0x00,        0x00, // the port
            0x7F,        0xFF,
            0x04,        0x00};
}

// The controller's PCI function and a disk on one of its ports, with what the disk's controller says of it.
struct Disk {
    // Static because the protocol functions below are lambdas without captures, which is what lets
    // them convert to plain function pointers. All disks therefore share these values, and the one
    // built last decides what every earlier disk reports too.
    static inline uint32_t identifier = 0;
    static inline uint32_t channel = 0;
    static inline uint32_t device = 0;

    std::vector<uint8_t> controllerPath;
    std::vector<uint8_t> diskPath;
    EFI_HANDLE controller = nullptr;
    EFI_HANDLE disk = nullptr;
    EFI_PCI_IO_PROTOCOL pci{};
    EFI_DISK_INFO_PROTOCOL info{};

    Disk(uint8_t pciDevice, uint8_t pciFunction, uint8_t messagingSubType, uint32_t id, uint32_t port,
         uint32_t multiplier = 0)
    {
        identifier = id;
        channel = port;
        device = multiplier;
        diskPath = Path(pciDevice, pciFunction, messagingSubType);
        // The first 18 bytes, root bridge and PCI node, are the controller's own path. With a
        // fresh end node it becomes a proper prefix of the disk's path.
        controllerPath.assign(diskPath.begin(), diskPath.begin() + 18);
        controllerPath.insert(controllerPath.end(), {0x7F, 0xFF, 0x04, 0x00});
        // Copies four bytes whatever width and count are asked for, so the caller's buffer must
        // hold at least that much. The status is success for offset 0 alone, where PCI keeps the
        // vendor in the low half and the device in the high half: 0x43B51022 is vendor 0x1022,
        // device 0x43B5.
        pci.Pci.Read = [](EFI_PCI_IO_PROTOCOL*, EFI_PCI_IO_PROTOCOL_WIDTH, uint32_t offset, size_t, void* buffer) {
            std::memcpy(buffer, &identifier, 4);
            return offset == 0 ? EFI_SUCCESS : EFI_UNSUPPORTED;
        };
        // A fixed location, independent of the function in the path. The classification test
        // writes its registers at the matching place in the configuration window.
        pci.GetLocation = [](EFI_PCI_IO_PROTOCOL*, size_t* segment, size_t* bus, size_t* dev, size_t* function) {
            *segment = 0;
            *bus = 2;
            *dev = 0;
            *function = 1;
            return EFI_SUCCESS;
        };
        info.WhichIde = [](EFI_DISK_INFO_PROTOCOL*, uint32_t* ideChannel, uint32_t* ideDevice) {
            *ideChannel = channel;
            *ideDevice = device;
            return EFI_SUCCESS;
        };
        // The protocols are given addresses inside this object, so a Disk must neither move nor go
        // away while its handles are in use.
        REQUIRE(InstallProtocol(controller, EFI_DEVICE_PATH_PROTOCOL::Guid, controllerPath.data()) == EFI_SUCCESS);
        REQUIRE(InstallProtocol(controller, EFI_PCI_IO_PROTOCOL::Guid, &pci) == EFI_SUCCESS);
        REQUIRE(InstallProtocol(disk, EFI_DEVICE_PATH_PROTOCOL::Guid, diskPath.data()) == EFI_SUCCESS);
        REQUIRE(InstallProtocol(disk, EFI_DISK_INFO_PROTOCOL::Guid, &info) == EFI_SUCCESS);
    }
};

// Messaging sub-types, which Path puts in the second byte of the port node.
constexpr uint8_t Sata = 18;
constexpr uint8_t Atapi = 1;
constexpr uint8_t Nvme = 23;

} // namespace

TEST_CASE("a disk's port label follows its controller, and a port beyond any table has none")
{
    struct Case {
        const char* name;
        uint8_t pciDevice, pciFunction, subType;
        uint32_t identifier, port, multiplier;
        uint8_t label;
    };
    // Labels count from 0, so port 0 with silkscreen 1 has label 0 and silkscreen 8 has label 7.
    // The ATAPI rows agree with channel plus twice the device, with 4 added on function 5: 1 + 2 =
    // 3, 4 + 1 = 5, and 4 + 1 + 2 = 7, which is past the last label, 5.
    const Case cases[] = {
        {"chipset SATA port 0 is silkscreen 1", 0, 1, Sata, 0x43B51022, 0, 0, 0},
        {"chipset SATA port 2 is the M.2 label", 0, 1, Sata, 0x43C81022, 2, 0, 4},
        {"chipset SATA port 7 is silkscreen 8", 0, 1, Sata, 0x43B81022, 7, 0, 7},
        {"chipset SATA port 8 lies past the map", 0, 1, Sata, 0x43B81022, 8, 0, NoDrivePort},
        {"device 0x11 port 1 is M.2", 0x11, 0, Sata, 0x12345678, 1, 0, 4},
        {"device 0x11 port 3 is itself", 0x11, 0, Sata, 0x12345678, 3, 0, 3},
        {"southbridge function 2 port 3 is M.2", 0, 2, Sata, 0x79011022, 3, 0, 4},
        {"southbridge function 0 port 5 is M.2", 0, 0, Sata, 0x79041022, 5, 0, 4},
        {"southbridge function 0 port 2 is itself", 0, 0, Sata, 0x79041022, 2, 0, 2},
        {"another controller has no label", 0, 1, Sata, 0x11111111, 0, 0, NoDrivePort},
        {"NVMe has no label", 0, 1, Nvme, 0x43B51022, 0, 0, NoDrivePort},
        {"ATAPI second channel, slave", 0, 1, Atapi, 0, 1, 1, 3},
        {"ATAPI on function 5 counts from 4", 0, 5, Atapi, 0, 1, 0, 5},
        {"ATAPI past the six labels", 0, 5, Atapi, 0, 1, 1, NoDrivePort},
    };
    sim::StartBoard();
    // Each disk stays, as its protocols do.
    std::list<Disk> disks;
    for (const Case& each : cases) {
        CAPTURE(each.name);
        // The list builds the disk in place and leaves the earlier ones where they are; a growing
        // vector would move them away from their installed protocols.
        const Disk& disk = disks.emplace_back(each.pciDevice, each.pciFunction, each.subType, each.identifier,
                                              each.port, each.multiplier);
        // Asked before the next disk is built, because the next constructor overwrites the shared
        // identifier, channel and device.
        CHECK(GetDrivePortNumber(disk.disk) == each.label);
    }
}

TEST_CASE("a disk's name comes from the driver that manages it, or from its parent's bus driver")
{
    sim::StartBoard();
    Disk disk(0, 1, Sata, 0x43B51022, 0);
    static EFI_COMPONENT_NAME2_PROTOCOL names{};
    names.GetControllerName = [](EFI_COMPONENT_NAME2_PROTOCOL*, EFI_HANDLE, EFI_HANDLE child, const char* language,
                                 char16_t** name) {
        // Static, since the caller reads the text after this function has returned. The four
        // trailing spaces are there to be trimmed.
        static char16_t text[] = u"Velk SSD 1TB    ";
        *name = text;
        // Answers just for a child handle and the language "en", so a query about the controller
        // itself, or in another language code, yields no name.
        return child && std::string_view{language} == "en" ? EFI_SUCCESS : EFI_UNSUPPORTED;
    };
    EFI_HANDLE bus = nullptr;
    REQUIRE(InstallProtocol(bus, EFI_COMPONENT_NAME2_PROTOCOL::Guid, &names) == EFI_SUCCESS);
    // The name protocol is installed by now, but nothing links its driver to the disk yet, so the
    // name must be empty.
    CHECK(GetDriveName(disk.disk).IsEmpty());
    // The bus driver holds the controller's PCI I/O for the disk, its child.
    sim::RecordOpenProtocol(disk.controller, EFI_PCI_IO_PROTOCOL::Guid, bus, disk.disk, 0x08);
    CHECK(std::u16string{GetDriveName(disk.disk).View()} == u"Velk SSD 1TB");
}

TEST_CASE("a storage controller counts when it is SATA or NVMe and not the chipset's own SATA function")
{
    sim::StartBoard();
    Disk disk(0, 1, Sata, 0, 0);
    const auto* path = reinterpret_cast<const EFI_DEVICE_PATH_PROTOCOL*>(disk.diskPath.data());
    // Bus 2, device 0, function 1 in the configuration window.
    const uint64_t base = 0xF8000000 + (2u << 20) + (1u << 12);
    // Stores the value low byte first, as configuration space holds it. The base works out to
    // 0xF8000000 + 0x200000 + 0x1000 = 0xF8201000.
    const auto put = [&](uint64_t address, uint32_t value) {
        for (int i = 0; i < 4; ++i)
            sim::TheHardware().memory[address + i] = static_cast<uint8_t>(value >> (8 * i));
    };
    put(base, 0x43BD1022);
    // The register at offset 8 holds class, subclass, programming interface and revision from the
    // top byte down. 0x010601 is SATA, so the refusal that follows must come from the identifier;
    // with another identifier the same class counts.
    put(base + 8, 0x01060100);
    CHECK(ClassifyStorageController(path) == 0);
    put(base, 0x12345678);
    CHECK(ClassifyStorageController(path) == 1);
    // Class 0x01 with subclass 0x08 is NVMe. The later 0x02 is a network controller, which must
    // not count although its identifier is unchanged.
    put(base + 8, 0x01080200);
    CHECK(ClassifyStorageController(path) == 1);
    put(base + 8, 0x02000000);
    CHECK(ClassifyStorageController(path) == 0);
}

TEST_CASE("an option on a partition whose file system is gone says the drive is not present, in the current language")
{
    REQUIRE(sim::StartDriver() == EFI_SUCCESS);
    const PCI_DEVICE_PATH pci{{HARDWARE_DEVICE_PATH, HW_PCI_DP, sizeof(PCI_DEVICE_PATH)}, 0, 0x1F};
    HARDDRIVE_DEVICE_PATH partition{NodeHeader<HARDDRIVE_DEVICE_PATH>(), 1, 2048, 4096, {}, 2, SIGNATURE_TYPE_GUID};
    partition.Signature[0] = 0x5A;
    sim::AddDisk(sim::MakePath({BytesOf(pci), BytesOf(partition)}), true, false);
    // The short form starts at the partition node, without the PCI node that leads to the disk
    // added above.
    const std::vector<uint8_t> shortForm = sim::MakePath({BytesOf(partition)});
    const auto* path = reinterpret_cast<const EFI_DEVICE_PATH_PROTOCOL*>(shortForm.data());
    CHECK(DescribeBootDrive(path, u"Windows") == u"Windows (Drive not present)");
    // The language is changed between two calls with the same arguments, so the text has to be
    // chosen at each call. The option's own name stays as it is.
    std::strcpy(CurrentLanguageCode, "de-DE");
    CHECK(DescribeBootDrive(path, u"Windows") == u"Windows (Laufwerk nicht vorhanden)");
}
