/*
 * Builds a simulated machine with PCI configuration bytes, a root bridge and disks, then checks
 * the text shown for each storage port. Machine starts the board and driver, sets the processor's
 * identity and installs the bridge; Attach publishes a disk with its device path and identify
 * data. BuildStoragePortTexts has to run after all of this is in place, and Port then fetches the
 * finished texts for comparison with those that Sata and M2 compose.
 */
#include "common/services.h"
#include "frontend/board_data/board_data.h"
#include "frontend/readouts/storage_ports.h"
#include "protocols/chipset_link.h"
#include "tests/firmware/hardware.h"
#include "tests/firmware/machine.h"
#include "tests/host/support/test.h"
#include "uefi/device_path.h"
#include "uefi/disk_info.h"
#include "uefi/pci_root_bridge_io.h"

#include <cstring>
#include <deque>
#include <string>
#include <vector>

namespace {

const std::u16string Grey = u"\x1b[;37;m";
const std::u16string White = u"\x1b[;45;m";

uint64_t Window(uint8_t bus, uint8_t device, uint8_t function, uint8_t reg)
{
    // Bus, device and function sit at bits 20, 15 and 12: register 0x0A of bus 3, device 0,
    // function 2 is at 0xF830200A.
    return 0xF8000000 + (uint64_t{bus} << 20) + (uint64_t{device} << 15) + (uint64_t{function} << 12) + reg;
}

void SetConfig8(uint8_t bus, uint8_t device, uint8_t function, uint8_t reg, uint8_t value)
{
    sim::TheHardware().memory[Window(bus, device, function, reg)] = value;
}

EFI_STATUS BridgeRead(EFI_PCI_ROOT_BRIDGE_IO_PROTOCOL*, EFI_PCI_ROOT_BRIDGE_IO_PROTOCOL_WIDTH width, uint64_t address,
                      size_t count, void* buffer)
{
    // Only single-byte reads are served. The address carries the register in its lowest byte, then
    // function, device and bus, and the casts cut out one byte each.
    if (width != EfiPciWidthUint8 || count != 1)
        return EFI_UNSUPPORTED;
    *static_cast<uint8_t*>(buffer) =
        hardware::ReadMemory8(Window(static_cast<uint8_t>(address >> 24), static_cast<uint8_t>(address >> 16),
                                     static_cast<uint8_t>(address >> 8), static_cast<uint8_t>(address)));
    return EFI_SUCCESS;
}

// A disk as its storage driver presents it: a SATA path under a PCI function, where it sits, and its identify data.
struct Disk {
    EFI_DISK_INFO_PROTOCOL info{};
    std::vector<uint8_t> path;
    uint32_t channel = 0, device = 0;
    uint16_t words[256] = {};
    bool identifyFails = false;

    static Disk& Of(EFI_DISK_INFO_PROTOCOL* info) { return *reinterpret_cast<Disk*>(info); }
    static EFI_STATUS WhichIde(EFI_DISK_INFO_PROTOCOL* info, uint32_t* channel, uint32_t* device)
    {
        *channel = Of(info).channel;
        *device = Of(info).device;
        return EFI_SUCCESS;
    }
    static EFI_STATUS Identify(EFI_DISK_INFO_PROTOCOL* info, void* data, uint32_t* size)
    {
        if (Of(info).identifyFails)
            return EFI_DEVICE_ERROR;
        // A short buffer gets the needed size back along with the error, so the caller can try
        // again with enough room.
        if (*size < sizeof(words))
            return *size = sizeof(words), EFI_BUFFER_TOO_SMALL;
        std::memcpy(data, Of(info).words, sizeof(words));
        return EFI_SUCCESS;
    }

    Disk(uint8_t pciDevice, uint8_t pciFunction, uint32_t atChannel, const char* model, uint64_t sectors)
        : channel(atChannel)
    {
        info.Identify = Identify;
        info.WhichIde = WhichIde;
        // Three device path nodes in a row: PCI with function before device, 6 bytes; SATA with
        // the channel as its port, 10 bytes; and the end node, 4 bytes. The length bytes must
        // match if the nodes change.
        const uint8_t bytes[] = {1, 1, 6, 0, pciFunction, pciDevice, 3,    0x12, 10, 0, static_cast<uint8_t>(atChannel),
                                 0, 0, 0, 0, 0,           0x7F,      0xFF, 4,    0};
        path.assign(std::begin(bytes), std::end(bytes));
        char padded[40];
        // The model field is 40 characters padded with spaces and has no terminator, so a model
        // may be at most 40 long. Each word holds its first character in the high byte: "Ve"
        // becomes 0x5665.
        std::memset(padded, ' ', sizeof(padded));
        std::memcpy(padded, model, std::strlen(model));
        for (size_t i = 0; i < 20; ++i)
            words[27 + i] = static_cast<uint16_t>(static_cast<uint8_t>(padded[2 * i]) << 8 |
                                                  static_cast<uint8_t>(padded[2 * i + 1]));
        // Bit 10 of word 83 announces 48-bit addressing, which makes words 100 to 103 the sector
        // count, lowest word first.
        words[83] = 1 << 10;
        for (size_t i = 0; i < 4; ++i)
            words[100 + i] = static_cast<uint16_t>(sectors >> (16 * i));
    }
};
// Of casts the protocol pointer straight back to its Disk, which works only while info is the
// first member.
static_assert(offsetof(Disk, info) == 0);

struct Machine {
    // The cases of a table share a process, and the firmware keeps the handles of the earlier ones.
    static inline std::deque<EFI_PCI_ROOT_BRIDGE_IO_PROTOCOL> bridges;
    // A deque leaves its elements in place when one is added at the end, so the pointers installed
    // on handles and the references from Attach stay valid.
    static inline std::deque<Disk> disks;

    explicit Machine(uint32_t signature, uint32_t package = 2)
    {
        sim::StartBoard();
        REQUIRE(sim::StartDriver() == EFI_SUCCESS);
        // The extra low bits give 0x0080FF2F for signature 0x00800F00, and the processor must
        // still be recognised with them. The package type goes into the top four bits of the
        // second register.
        sim::TheHardware().cpuid[0x80000001] = {signature | 0x0000F02F, package << 28, 0, 0};
        auto& bridge = bridges.emplace_back();
        bridge.Pci.Read = BridgeRead;
        REQUIRE(InstallProtocolOnNewHandle(EFI_PCI_ROOT_BRIDGE_IO_PROTOCOL::Guid, &bridge) == EFI_SUCCESS);
    }
    Disk& Attach(uint8_t device, uint8_t function, uint32_t channel, const char* model, uint64_t sectors)
    {
        Disk& disk = disks.emplace_back(device, function, channel, model, sectors);
        EFI_HANDLE handle = nullptr;
        // Path and disk information go on the same handle, which ties the disk to its place. The
        // null ends the argument list.
        REQUIRE(BootServices->InstallMultipleProtocolInterfaces(&handle, &EFI_DEVICE_PATH_PROTOCOL::Guid,
                                                                disk.path.data(), &EFI_DISK_INFO_PROTOCOL::Guid,
                                                                &disk.info, nullptr) == EFI_SUCCESS);
        return disk;
    }
    void SetChipsetRootPort(uint8_t index)
    {
        auto* link = LocateProtocol<CHIPSET_LINK_PROTOCOL>();
        REQUIRE(link);
        // The protocol offers its record as const, so the test casts that away to change the port.
        const_cast<CHIPSET_LINK_RECORD*>(link->Link)->RootPortIndex = index;
    }
};

std::u16string Port(uint8_t port)
{
    char16_t* text = nullptr;
    CHECK(GetInfoRecord(port, &text) == EFI_SUCCESS);
    return text ? std::u16string{text} : u"<none>";
}

std::u16string Sata(int number, std::u16string_view rest)
{
    // Adding to the character 0 makes one digit, so the number must stay below 10.
    return Grey + u"SATA6G_" + std::u16string(1, static_cast<char16_t>(u'0' + number)) + u": " + White +
           std::u16string{rest};
}

std::u16string M2(std::u16string_view rest)
{
    return Grey + u"M.2: " + White + std::u16string{rest};
}

} // namespace

TEST_CASE("a processor-attached disk is placed by its channel, the last one on the M.2 line")
{
    Machine machine(0x00800F00);
    SetConfig8(0, 8, 1, 0x19, 3); // the root port's secondary bus
    SetConfig8(3, 0, 2, 0x0A, 6); // AHCI
    // Channel 3 lands on port 4. The size is in decimal gigabytes: 976773168 sectors of 512 bytes
    // are 500107862016 bytes, shown as 500.1GB.
    machine.Attach(8, 1, 3, "Velk NVMe 500", 976773168);
    machine.Attach(8, 1, 0, "Velk SSD", 234441648);
    BuildStoragePortTexts();
    CHECK(Port(4) == M2(u"Velk NVMe 500 (500.1GB)"));
    CHECK(Port(0) == Sata(1, u"Velk SSD (120.0GB)"));
    CHECK(Port(1) == Sata(2, u"N/A"));
}

TEST_CASE("larger logical sectors, packet devices and a failed identify")
{
    Machine machine(0x00800F00);
    SetConfig8(0, 8, 1, 0x19, 3);
    SetConfig8(3, 0, 2, 0x0A, 6);
    Disk& big = machine.Attach(8, 1, 0, "Velk 4K Disk", 1000000);
    // Bit 12 says that words 117 and 118 give the logical sector size, counted in 16-bit words.
    // 1000000 sectors of 4096 bytes are 4.096GB, and the text cuts this to 4.0 where rounding
    // would give 4.1.
    big.words[106] = 0x5000;
    big.words[117] = 2048; // 4096-byte sectors
    Disk& optical = machine.Attach(8, 1, 3, "Velk DVD", 0);
    // The top two bits, 10, mark a packet device. Its text ends in ATAPI instead of a size, and on
    // channel 3 it is labelled SATA6G_5, not M.2.
    optical.words[0] = 0x8580;
    machine.Attach(8, 1, 1, "Velk Broken", 1000).identifyFails = true;
    BuildStoragePortTexts();
    CHECK(Port(0) == Sata(1, u"Velk 4K Disk (4.0GB)"));
    CHECK(Port(4) == Sata(5, u"Velk DVD ATAPI"));
    CHECK(Port(1) == Sata(2, u"N/A"));
}

TEST_CASE("chipset disks follow the channel map and need a root port the table holds")
{
    const struct {
        uint8_t rootPort;
        bool placed;
    } cases[] = {{5, true}, {0xFF, false}, {20, false}, {254, false}};
    for (const auto& each : cases) {
        CAPTURE(each.rootPort);
        Machine machine(0x00800F00);
        machine.SetChipsetRootPort(each.rootPort);
        SetConfig8(0, 1, 1, 0x19, 5); // root port 5 is device 1 function 1
        SetConfig8(5, 0, 1, 0x0A, 6);
        SetConfig8(0, 1, 3, 0x0A, 0); // the chipset's controller is neither SATA- nor NVMe-classed here
        // The chipset's channels do not match the port numbers: channel 2 shows on port 4, the M.2
        // line, and channel 4 on port 2.
        machine.Attach(1, 3, 2, "Velk Chipset A", 976773168);
        machine.Attach(1, 3, 4, "Velk Chipset B", 976773168);
        BuildStoragePortTexts();
        CHECK(Port(4) == (each.placed ? M2(u"Velk Chipset A (500.1GB)") : M2(u"N/A")));
        CHECK(Port(2) == (each.placed ? Sata(3, u"Velk Chipset B (500.1GB)") : Sata(3, u"N/A")));
    }
}

TEST_CASE("a controller in IDE mode numbers its disks by channel and device, ports 1 and 2 exchanged")
{
    Machine machine(0x00800F00);
    SetConfig8(0, 8, 1, 0x19, 3);
    SetConfig8(3, 0, 2, 0x0A, 1);
    // Two numbers per channel: channel 0 device 1 is number 1, exchanged to port 2, and channel 1
    // device 0 is number 2, exchanged to port 1.
    machine.Attach(8, 1, 0, "Velk Zero", 1000000).device = 1;
    machine.Attach(8, 1, 1, "Velk One", 2000000);
    BuildStoragePortTexts();
    CHECK(Port(2) == Sata(3, u"Velk Zero (0.5GB)"));
    CHECK(Port(1) == Sata(2, u"Velk One (1.0GB)"));
}

TEST_CASE("an unknown processor or package leaves every port at N/A")
{
    // Each pair has one value that the first case accepts and one that is unknown, so either alone
    // must be enough to leave the disk unplaced.
    for (const auto& [signature, package] : {std::pair{0x00A20F00u, 2u}, std::pair{0x00800F00u, 1u}}) {
        Machine machine(signature, package);
        SetConfig8(0, 8, 1, 0x19, 3);
        SetConfig8(3, 0, 2, 0x0A, 6);
        machine.Attach(8, 1, 0, "Velk SSD", 1000);
        BuildStoragePortTexts();
        for (uint8_t port = 0; port < 4; ++port)
            CHECK(Port(port) == Sata(port + 1, u"N/A"));
        CHECK(Port(4) == M2(u"N/A"));
    }
}
