/*
 * Builds a label for each of the five storage ports and adds the model and size of the disk behind
 * it. BuildStoragePortTexts first gives all ports a not-available text and publishes them, so a
 * later return still leaves a full set. It then walks the disk handles, tells from the device path
 * whether a disk hangs on the processor or the chipset, reads the controller's mode from PCI
 * configuration space, and turns the driver's channel and device into a port number. The texts
 * share one pool block, which the next call frees.
 */
#include "frontend/readouts/storage_ports.h"

#include "common/device_path.h"
#include "common/format.h"
#include "common/hardware.h"
#include "common/pool.h"
#include "common/services.h"
#include "engine/hooks/board_hooks.h"
#include "frontend/board_data/board_data.h"
#include "protocols/chipset_link.h"
#include "toolkit/widgets/item_text.h"
#include "uefi/disk_info.h"
#include "uefi/pci_root_bridge_io.h"

#include <cstring>
#include <optional>

namespace {

// These sequences are part of the string, so they take room from StoragePortTextLength.
constexpr char16_t Grey[] = u"\x1b[;37;m";
constexpr char16_t White[] = u"\x1b[;45;m";

constexpr uint64_t ConfigWindow = 0xF8000000;
// Standard PCI header offsets: a bridge's secondary bus number and, in the next line, the
// sub-class, whose value 1 means an IDE controller.
constexpr uint8_t SecondaryBus = 0x19;
constexpr uint8_t SubClass = 0x0A;
constexpr uint8_t IdeMode = 1;
constexpr size_t M2Port = 4;
// Drops the low byte among others, so 0x00870F10 becomes 0x00870F00, the value of FamilyF.
constexpr uint32_t SignatureMask = 0x0FFF0F00;
constexpr uint32_t DesktopPackage = 2;

enum Family : uint32_t {
    FamilyA = 0x00660F00,
    FamilyB = 0x00800F00,
    FamilyC = 0x00810F00,
    FamilyD = 0x00820F00,
    FamilyE = 0x00810F80,
    FamilyF = 0x00870F00,
};

// A device and function on bus 0, listed for one processor signature.
struct PciLocation {
    uint32_t signature;
    uint8_t device;
    uint8_t function;
};

// The root port behind which the processor's own SATA controller or M.2 socket lies.
constexpr PciLocation ProcessorPaths[] = {{FamilyA, 0, 0}, {FamilyB, 8, 1}, {FamilyC, 8, 2}, {FamilyF, 8, 3}};
// The root port that leads to the chipset.
constexpr PciLocation ChipsetPaths[] = {{FamilyA, 2, 4}, {FamilyB, 1, 3}, {FamilyC, 1, 2},
                                        {FamilyD, 1, 2}, {FamilyE, 1, 2}, {FamilyF, 1, 3}};
// The family whose processor SATA controller is a function of bus 0 itself.
constexpr uint8_t OnDieSataDevice = 0x11;

struct RootPort {
    uint8_t device;
    uint8_t function;
};

// Entries 0 to 4 are device 2, functions 1 to 5; 5 to 11 are device 1 and 12 to 18 device 3,
// functions 1 to 7 each; 19 is device 4, function 1. The chipset link's RootPortIndex indexes the
// array, so the order must not change.
constexpr auto RootPorts = [] {
    std::array<RootPort, 20> ports{};
    for (uint8_t i = 0; i < 5; ++i)
        ports[i] = {2, static_cast<uint8_t>(1 + i)};
    for (uint8_t i = 0; i < 7; ++i) {
        ports[5 + i] = {1, static_cast<uint8_t>(1 + i)};
        ports[12 + i] = {3, static_cast<uint8_t>(1 + i)};
    }
    ports[19] = {4, 1};
    return ports;
}();

// The chipset's SATA channel -> port number + 1.
constexpr uint8_t ChipsetChannelMap[] = {1, 2, 5, 6, 3, 4, 7, 8};

// Identify data words.
enum IdentifyWord : size_t {
    GeneralWord = 0,
    ModelWord = 27,
    ModelWords = 20,
    Sectors28Word = 60,
    FeaturesWord = 83,
    Sectors48Word = 100,
    SectorSizeWord = 106,
    LogicalSizeWord = 117,
    IdentifyWords = 256,
};

// Pointers into portBlock, one for each port; StoragePortTexts publishes this array.
char16_t* portText[StoragePorts] = {};
char16_t* portBlock = nullptr;

// A bus takes 1 MB of the window: bus 1, device 0, function 2, register 0x0A is read at
// 0xF810200A.
uint8_t ReadWindow8(uint8_t bus, uint8_t device, uint8_t function, uint8_t reg)
{
    return hardware::ReadMemory8(ConfigWindow + (uint64_t{bus} << 20) + device * 0x8000u + function * 0x1000u + reg);
}

// Failure gives no value rather than 0, which could be taken for a real sub-class.
std::optional<uint8_t> ReadMode(EFI_PCI_ROOT_BRIDGE_IO_PROTOCOL* bridge, uint8_t bus, uint8_t device, uint8_t function)
{
    uint8_t mode = 0;
    if (!bridge->Pci.Read ||
        EFI_ERROR(bridge->Pci.Read(bridge, EfiPciWidthUint8, PciRootBridgeAddress(bus, device, function, SubClass), 1,
                                   &mode)))
        return std::nullopt;
    return mode;
}

const PciLocation* Find(std::span<const PciLocation> table, uint32_t signature)
{
    for (const PciLocation& row : table)
        if (row.signature == signature)
            return &row;
    return nullptr;
}

// Ports are shown counting from 1, so port 0 reads SATA6G_1. The text must have room for
// StoragePortTextLength + 1 characters.
void Label(char16_t* text, size_t port)
{
    if (port == M2Port)
        FormatWideString({text, StoragePortTextLength + 1}, u"%s%s%s", Grey, u"M.2: ", White);
    else
        FormatWideString({text, StoragePortTextLength + 1}, u"%sSATA6G_%d: %s", Grey, static_cast<uint32_t>(port + 1),
                         White);
}

// The disk's identify data, grown when the driver asks for more room; empty when it cannot be had.
struct IdentifyData {
    uint16_t* words = nullptr;
    ~IdentifyData() { FreePoolBuffer(words); }
};

// Starts with 512 bytes. If the driver finds that too small and raises the size, the buffer is
// replaced by one of that size and the call repeated once. The size test keeps the buffer from
// falling below the 256 words that DescribeDisk relies on.
bool Identify(EFI_DISK_INFO_PROTOCOL* info, IdentifyData& data)
{
    uint32_t size = IdentifyWords * 2;
    data.words = static_cast<uint16_t*>(AllocZeroedPool(size));
    if (!data.words || !info->Identify)
        return false;
    EFI_STATUS status = info->Identify(info, data.words, &size);
    if (status == EFI_BUFFER_TOO_SMALL && size > IdentifyWords * 2) {
        FreePoolAndNull(data.words);
        data.words = static_cast<uint16_t*>(AllocZeroedPool(size));
        if (!data.words)
            return false;
        status = info->Identify(info, data.words, &size);
    }
    return !EFI_ERROR(status);
}

void DescribeDisk(char16_t* text, size_t port, const uint16_t* w)
{
    char model[ModelWords * 2 + 1] = {};
    // Identify strings hold two characters a word, the first in the high byte: 0x5344 gives S,
    // then D.
    for (size_t i = 0; i < ModelWords; ++i) {
        model[2 * i] = static_cast<char>(w[ModelWord + i] >> 8);
        model[2 * i + 1] = static_cast<char>(w[ModelWord + i] & 0xFF);
    }
    // The model is padded with spaces. The array's extra zero byte ends the string even when all
    // 40 characters are used.
    for (size_t end = std::strlen(model); end > 0 && model[end - 1] == ' '; --end)
        model[end - 1] = 0;
    const std::span<char16_t> out{text, StoragePortTextLength + 1};
    if (w[GeneralWord] & 0x8000) {
        // A packet device keeps the SATA label even on the last port.
        FormatWideString(out, u"%sSATA6G_%d: %s%a ATAPI", Grey, static_cast<uint32_t>(port + 1), White, model);
        return;
    }
    uint64_t sectors = 0;
    uint64_t sectorSize = 512;
    if (w[FeaturesWord] & (1u << 10)) {
        // The lowest word comes first, so the loop runs from word 3 down to 0.
        for (size_t i = 4; i-- > 0;)
            sectors = sectors << 16 | w[Sectors48Word + i];
        // The word is valid with bit 14 set and bit 15 clear. Bit 12 then says that the logical
        // sector size is given, in 16-bit words: 2048 words make 4096 bytes.
        const uint16_t sizing = w[SectorSizeWord];
        if ((sizing & 0x4000) && !(sizing & 0x8000) && (sizing & 0x1000))
            sectorSize = 2 * (uint64_t{w[LogicalSizeWord + 1]} << 16 | w[LogicalSizeWord]);
    } else {
        sectors = uint64_t{w[Sectors28Word + 1]} << 16 | w[Sectors28Word];
    }
    const uint64_t bytes = sectorSize * sectors;
    // The label is written first and measured; the model and size go into the room behind it.
    Label(text, port);
    const size_t length = ViewOf(text).size();
    // Decimal gigabytes cut to one digit: 500107862016 bytes show as 500.1GB.
    FormatWideString(out.subspan(length), u"%a (%ld.%ldGB)", model, bytes / 1'000'000'000,
                     (bytes % 1'000'000'000) / 100'000'000);
}

} // namespace

void BuildStoragePortTexts()
{
    // The published texts point into this block, so StoragePortTexts is cleared along with it,
    // before the new allocation can fail.
    FreePoolAndNull(portBlock);
    StoragePortTexts = nullptr;
    portBlock = static_cast<char16_t*>(AllocZeroedPool(StoragePorts * (StoragePortTextLength + 1) * sizeof(char16_t)));
    if (!portBlock)
        return;
    for (size_t port = 0; port < StoragePorts; ++port) {
        portText[port] = portBlock + port * (StoragePortTextLength + 1);
        Label(portText[port], port);
        const size_t length = ViewOf(portText[port]).size();
        FormatWideString({portText[port] + length, StoragePortTextLength + 1 - length}, u"%s",
                         ItemText(Str::ReadoutMissing, u"N/A"));
    }
    StoragePortTexts = portText;

    const hardware::CpuidResult id = hardware::Cpuid(0x80000001);
    const uint32_t signature = id.eax & SignatureMask;
    if (id.ebx >> 28 != DesktopPackage)
        return;
    const PciLocation* processor = Find(ProcessorPaths, signature);
    // Both tables must know the signature; otherwise the ports keep their default texts.
    const PciLocation* chipset = processor ? Find(ChipsetPaths, signature) : nullptr;
    if (!chipset)
        return;
    auto* bridge = LocateProtocol<EFI_PCI_ROOT_BRIDGE_IO_PROTOCOL>();
    if (!bridge)
        return;
    const Vector<EFI_HANDLE> disks = LocateHandles(EFI_DISK_INFO_PROTOCOL::Guid);
    for (EFI_HANDLE handle : disks) {
        const auto* path = HandleProtocol<const EFI_DEVICE_PATH_PROTOCOL>(handle, EFI_DEVICE_PATH_PROTOCOL::Guid);
        if (!path || !FindNode(path, MESSAGING_DEVICE_PATH, MSG_SATA_DP))
            continue;
        const auto* pci = FindNode<PCI_DEVICE_PATH>(path);
        if (!pci)
            continue;
        const uint8_t d = pci->Device, f = pci->Function;
        const bool chipsetDisk = d == chipset->device && f == chipset->function;
        const bool processorDisk =
            signature == FamilyA ? d == OnDieSataDevice && f == 0 : d == processor->device && f == processor->function;
        if (!chipsetDisk && !processorDisk)
            continue;

        std::optional<uint8_t> mode;
        if (chipsetDisk) {
            if (ClassifyStorageController(path) != 0)
                continue;
            const auto* link = LocateProtocol<CHIPSET_LINK_PROTOCOL>();
            // Without the link, or with a root port that the table does not hold, no chipset disk can be placed.
            if (!link || !link->Link || link->Link->RootPortIndex >= RootPorts.size())
                return;
            // The link gives the index of the root port that leads to the chipset. That port's
            // secondary bus number gives the bus, on which function 1 of device 0 is asked for its
            // mode.
            const RootPort& root = RootPorts[link->Link->RootPortIndex];
            const uint8_t bus = ReadWindow8(0, root.device, root.function, SecondaryBus);
            mode = ReadMode(bridge, bus, 0, 1);
        } else if (signature == FamilyA) {
            mode = ReadMode(bridge, 0, OnDieSataDevice, 0);
        } else {
            const uint8_t bus = ReadWindow8(0, processor->device, processor->function, SecondaryBus);
            mode = ReadMode(bridge, bus, 0, signature == FamilyB ? 2 : 0);
        }
        if (!mode)
            continue;

        auto* info = HandleProtocol<EFI_DISK_INFO_PROTOCOL>(handle);
        uint32_t channel = 0, device = 0;
        if (!info || !info->WhichIde || EFI_ERROR(info->WhichIde(info, &channel, &device)))
            continue;
        uint64_t port = 0;
        if (*mode == IdeMode) {
            // Channel 1, device 0 gives 2, which the swap below turns into 1; channel 0, device 1
            // gives 1 and becomes 2. Ports 0 and 3 stay.
            port = uint64_t{device} + 2 * uint64_t{channel};
            if (port == 1 || port == 2)
                port = 3 - port;
            if (f == 5)
                port += 4;
        } else if (chipsetDisk) {
            if (channel >= std::size(ChipsetChannelMap))
                continue;
            // The map holds the port plus one: channel 4 gives 3 - 1 = 2, and channel 2 gives 5 -
            // 1 = 4, the M.2 port. Channel 3 gives 5, which the range test below drops.
            port = ChipsetChannelMap[channel] - 1u;
        } else {
            port = channel;
            // One channel of the processor's controller is the M.2 socket, and which one depends
            // on the family.
            const bool toM2 = (signature == FamilyA && port == 1) || (signature == FamilyB && port == 3) ||
                              (signature == FamilyC && port == 1) || (signature == FamilyF && port == 5);
            if (toM2)
                port = M2Port;
        }
        if (port >= StoragePorts)
            continue;
        // Lives for one pass of the loop, so a disk's buffer is freed before the next disk is
        // read.
        IdentifyData data;
        if (!Identify(info, data))
            continue;
        DescribeDisk(portText[port], port, data.words);
    }
}
