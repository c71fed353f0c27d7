#include "engine/boot/legacy_groups.h"

#include "common/byte_reader.h"
#include "common/format.h"
#include "common/hardware.h"
#include "common/services.h"
#include "common/variables.h"
#include "engine/boot/setup_variables.h"
#include "engine/post/program_strings.h"
#include "engine/variables/defaults.h"
#include "uefi/block_io.h"
#include "uefi/legacy_bios.h"

#include <cstring>

namespace {

EFI_LEGACY_BIOS_PROTOCOL* LegacyBios;

// The disabled group's name, in the language of the last call that asked for it.
char16_t DisabledGroupName[LegacyDeviceNameLength + 1];

constexpr EFI_GUID LegacyDevOrderVendor = "A56074DB-65FE-45F7-BD21-2D2BDD8E9652"_guid;
constexpr EFI_GUID DisabledDevsVendor = "B4909CF3-7B93-4751-9BD8-5BA8220B9BB2"_guid;

constexpr uint16_t DisabledEntryBits = 0xFF00;
constexpr uint32_t TakenGroupType = 0xFF;
constexpr uint32_t BbsEmbeddedNetwork = 6;
constexpr size_t GroupHeaderSize = 6;
constexpr size_t HddIdentifyOffset = 21;
constexpr size_t HddIdentifySize = 512;
constexpr size_t HddInfoSize = HddIdentifyOffset + 2 * HddIdentifySize;

struct BbsTable {
    std::span<const BBS_TABLE> entries;
    ByteSpan hddInfo; // one HDD_INFO record of HddInfoSize bytes per IDE channel
};

std::optional<BbsTable> GetBbsTable()
{
    if (!LegacyBiosInterface())
        return std::nullopt;
    uint16_t hddCount = 0;
    uint16_t bbsCount = 0;
    void* hddInfo = nullptr;
    BBS_TABLE* bbs = nullptr;
    if (EFI_ERROR(LegacyBios->GetBbsInfo(LegacyBios, &hddCount, &hddInfo, &bbsCount, &bbs)))
        return std::nullopt;
    BbsTable table;
    if (bbs)
        table.entries = {bbs, bbsCount};
    if (hddInfo)
        table.hddInfo = {static_cast<const uint8_t*>(hddInfo), size_t{hddCount} * HddInfoSize};
    return table;
}

const DevicePath* DevicePathOfEntry(const BBS_TABLE& entry)
{
    auto* handle = reinterpret_cast<EFI_HANDLE>(static_cast<uintptr_t>(entry.IBV1));
    return handle ? HandleProtocol<DevicePath>(handle) : nullptr;
}

// The 8-bit name that the option ROM left below 1 MB, up to `room` characters.
WideString BbsDescription(const BBS_TABLE& entry, size_t room)
{
    const uint64_t address = uint64_t{entry.DescStringSegment} * 16 + entry.DescStringOffset;
    if (address == 0)
        return {};
    char text[LegacyDeviceNameLength + 1] = {};
    for (size_t i = 0; i < room && i < LegacyDeviceNameLength; ++i) {
        text[i] = static_cast<char>(hardware::ReadMemory8(address + i));
        if (text[i] == 0)
            break;
    }
    if (text[0] == 0)
        return {};
    return WidenString(text);
}

// The bytes of the first instance of a path list, its end node included.
size_t FirstInstanceSize(ByteSpan paths)
{
    size_t at = 0;
    while (at + sizeof(DevicePath) <= paths.size()) {
        DevicePath node;
        std::memcpy(&node, &paths[at], sizeof(node));
        if (node.Length < sizeof(DevicePath))
            break;
        at += node.Length;
        if (node.Type == END_DEVICE_PATH_TYPE)
            break;
    }
    return std::min(at, paths.size());
}

template <typename T>
std::optional<T> NodeField(const DevicePath& node, size_t offset)
{
    T value;
    if (offset + sizeof(T) > node.Length)
        return std::nullopt;
    std::memcpy(&value, reinterpret_cast<const uint8_t*>(&node) + offset, sizeof(T));
    return value;
}

WideString FormatProgramString(EFI_STRING_ID id, const auto&... arguments)
{
    const WideString format = GetProgramString(id);
    return format ? FormatText(format, arguments...) : WideString{};
}

// A drive of the IDE channels that reports itself as serial ATA.
bool IsSerialAta(ByteSpan hddInfo, uint16_t bbsIndex)
{
    if (bbsIndex == 0)
        return false;
    const size_t channel = (bbsIndex - 1u) / 2u;
    const size_t block = bbsIndex % 2 == 1 ? 0 : 1;
    const size_t at = channel * HddInfoSize + HddIdentifyOffset + block * HddIdentifySize + 76 * 2;
    if (at + 2 > hddInfo.size())
        return false;
    uint16_t word76;
    std::memcpy(&word76, &hddInfo[at], sizeof(word76));
    return word76 != 0xFFFF && (word76 & 0x6) != 0;
}

WideString MacAddressText(const DevicePath& node)
{
    char text[3 * 6] = {};
    const ByteSpan data = NodeData(node);
    if (data.size() < 6)
        return {};
    static constexpr char Digits[] = "0123456789ABCDEF";
    for (size_t i = 0; i < 6; ++i) {
        text[3 * i] = Digits[data[i] >> 4];
        text[3 * i + 1] = Digits[data[i] & 0xF];
        text[3 * i + 2] = i == 5 ? 0 : ':';
    }
    return FormatProgramString(Str::BbsMacAddress, static_cast<const char*>(text));
}

const char16_t* KindText(uint16_t bbsType, WideString& kind)
{
    EFI_STRING_ID id = 0;
    switch (bbsType) {
    case 1:
        id = Str::BbsFloppy;
        break;
    case 2:
        id = Str::BbsHardDisk;
        break;
    case 3:
        id = Str::BbsCdRom;
        break;
    case 5:
        id = Str::BbsUsb;
        break;
    case 6:
        id = Str::BbsEmbeddedNetwork;
        break;
    case 0x80:
        id = Str::BbsBootEntryVector;
        break;
    default:
        break;
    }
    if (id != 0)
        kind = GetProgramString(id);
    if (!kind)
        kind = GetProgramString(Str::BbsUnknown);
    return kind.CStr();
}

// The entries of a group that name devices of the BBS table.
Vector<uint16_t> EntriesInTable(const LegacyGroup& group, size_t bbsCount)
{
    Vector<uint16_t> entries;
    for (const uint16_t entry : group.entries) {
        if ((entry & 0xFF) < bbsCount && !entries.Append(entry))
            return {};
    }
    return entries;
}

// Each disabled entry goes behind the enabled ones that follow it.
void MoveDisabledLast(Vector<uint16_t>& entries)
{
    for (size_t i = 0; i < entries.size(); ++i) {
        if ((entries[i] & DisabledEntryBits) != DisabledEntryBits)
            continue;
        size_t next = i + 1;
        while (next < entries.size() && (entries[next] & DisabledEntryBits) == DisabledEntryBits)
            ++next;
        if (next == entries.size())
            return;
        std::swap(entries[i], entries[next]);
    }
}

constexpr uint16_t BbsCdRom = 3;
constexpr uint8_t BbsDriveNodeSubType = 9;

// A legacy drive node on a disk's path: the PCI bus, device and function of its controller and the BIOS drive
// number it was given.
struct [[gnu::packed]] BBS_DRIVE_NODE {
    EFI_DEVICE_PATH_PROTOCOL header;
    uint8_t bus;
    uint8_t device;
    uint8_t function;
    uint64_t driveNumber;
};

// The path of the Block I/O device that a BBS entry without a device stands for, found by its drive node.
const DevicePath* FindBbsDrivePath(const BBS_TABLE& entry)
{
    for (EFI_HANDLE handle : LocateHandles(EFI_BLOCK_IO_PROTOCOL::Guid)) {
        const auto* path = HandleProtocol<DevicePath>(handle);
        for (const DevicePath& node : DevicePathNodes{path}) {
            if (node.Type != BBS_DEVICE_PATH || node.SubType != BbsDriveNodeSubType ||
                node.Length < sizeof(BBS_DRIVE_NODE))
                continue;
            BBS_DRIVE_NODE drive;
            std::memcpy(&drive, &node, sizeof(drive));
            if (drive.bus == (entry.Bus & 0xFF) && drive.device == (entry.Device & 0xFF) &&
                drive.function == (entry.Function & 0xFF) && drive.driveNumber == entry.AssignedDriveNumber)
                return path;
        }
    }
    return nullptr;
}

LEGACY_DEVICE_ENTRY MakeDeviceEntry(const BbsTable& table, uint16_t bbsType, uint16_t entry)
{
    LEGACY_DEVICE_ENTRY device{};
    device.bbsIndex = entry & 0xFF;
    const BBS_TABLE& bbs = table.entries[device.bbsIndex];
    const DevicePath* path = DevicePathOfEntry(bbs);
    WideString name = BbsDescription(bbs, LegacyDeviceNameLength);
    if (!name) {
        WideString described = DescribeLegacyDevicePath(path, device.bbsIndex, table.hddInfo);
        if (!described)
            described = GetProgramString(Str::BbsUnknown);
        WideString kind;
        name = FormatText(u"%s %s", described.CStr(), KindText(bbsType, kind));
    }
    // A disk without a device path of its own is found through its drive node; a CD has no size to show.
    const DevicePath* sized = path ? path : bbsType != BbsCdRom ? FindBbsDrivePath(bbs) : nullptr;
    if (sized) {
        if (const WideString size = DriveSizeText(sized)) {
            WideView text = name;
            while (!text.empty() && text.back() == u' ')
                text.remove_suffix(1);
            if (WideString sized = FormatText(u"%s %s ", text, size))
                name = std::move(sized);
        }
    }
    const WideView text = name;
    const size_t length = std::min(text.size(), LegacyDeviceNameLength);
    std::copy_n(text.data(), length, device.name);
    device.name[length] = 0;
    return device;
}

template <typename T>
bool Put(Bytes& bytes, const T& value)
{
    return bytes.AppendRange(BytesOf(value));
}

void WriteGroupCounts(uint16_t groups)
{
    const uint16_t none = 0;
    WriteVariable(u"LegacyDev", LegacyDevOrderVendor, VolatileVariable, BytesOf(groups));
    WriteVariable(u"LegacyGroup", LegacyDevOrderVendor, VolatileVariable, BytesOf(none));
}

} // namespace

std::optional<LegacyGroup> ReadLegacyGroup(ByteSpan order, uint64_t offset)
{
    if (offset > order.size())
        return std::nullopt;
    ByteReader reader{order.subspan(offset)};
    const auto type = reader.Read<uint32_t>();
    const auto length = reader.Read<uint16_t>();
    if (!reader.Ok() || length < 2 || length % 2 != 0 || length >= order.size())
        return std::nullopt;
    const ByteSpan entries = reader.ReadBytes(length - 2u);
    if (!reader.Ok())
        return std::nullopt;
    return LegacyGroup{type, {reinterpret_cast<const uint16_t*>(entries.data()), entries.size() / 2}};
}

EFI_STATUS LocateLegacyBios()
{
    if (LegacyBios)
        return EFI_SUCCESS;
    LegacyBios = LocateProtocol<EFI_LEGACY_BIOS_PROTOCOL>();
    return LegacyBios ? EFI_SUCCESS : EFI_NOT_FOUND;
}

EFI_LEGACY_BIOS_PROTOCOL* LegacyBiosInterface()
{
    LocateLegacyBios();
    return LegacyBios;
}

bool MatchLegacyGroup(const BOOT_OPTION& option, uint32_t groupType, EFI_HANDLE device)
{
    const size_t firstInstance = FirstInstanceSize(option.devicePath);
    if (firstInstance >= option.devicePath.size())
        return true;
    const DevicePath* devicePath = device ? HandleProtocol<DevicePath>(device) : nullptr;
    if (!devicePath)
        return true;
    const ByteSpan rest = ByteSpan{option.devicePath}.subspan(firstInstance);
    const ByteSpan own = DevicePathBytes(devicePath);
    if (std::ranges::equal(rest, own))
        return true;
    const auto* bbs = NodeAs<BBS_BBS_DEVICE_PATH>(option.Path());
    return groupType == devicePath->Type || (bbs && bbs->DeviceType == devicePath->Type);
}

bool IsDeviceInDisabledDevs(const BBS_TABLE& entry)
{
    const DevicePath* path = DevicePathOfEntry(entry);
    if (!path)
        return true;
    const Bytes disabled = ReadVariableToPool(u"DisabledDevs", DisabledDevsVendor);
    for (ByteSpan rest = disabled; !rest.empty();) {
        const DevicePath* listed = ParseDevicePath(rest);
        if (!listed)
            return false;
        const ByteSpan bytes = DevicePathBytes(listed);
        if (std::ranges::equal(bytes, DevicePathBytes(path)))
            return true;
        rest = rest.subspan(bytes.size());
    }
    return false;
}

WideString DescribeLegacyDevicePath(const DevicePath* path, uint16_t bbsIndex, ByteSpan hddInfo)
{
    const DevicePath* last = nullptr;
    for (const DevicePath& node : DevicePathNodes{path}) {
        if (node.Type == MESSAGING_DEVICE_PATH)
            last = &node;
    }
    if (!last)
        return {};
    const DevicePath& node = *last;
    switch (node.SubType) {
    case MSG_ATAPI_DP: {
        const auto primarySecondary = NodeField<uint8_t>(node, 4);
        const auto slaveMaster = NodeField<uint8_t>(node, 5);
        if (!primarySecondary || !slaveMaster)
            return {};
        const unsigned channel = 2u * *primarySecondary + *slaveMaster;
        if (IsSerialAta(hddInfo, bbsIndex))
            return FormatProgramString(Str::BbsSataChannel, channel);
        return channel < 4 ? GetProgramString(static_cast<EFI_STRING_ID>(Str::BbsPrimaryMaster + channel))
                           : WideString{};
    }
    case MSG_SCSI_DP: {
        const auto target = NodeField<uint16_t>(node, 4);
        const auto lun = NodeField<uint16_t>(node, 6);
        return target && lun ? FormatProgramString(Str::BbsScsi, *target, *lun) : WideString{};
    }
    case MSG_FIBRECHANNEL_DP: {
        const auto wwn = NodeField<uint64_t>(node, 8);
        const auto lun = NodeField<uint64_t>(node, 16);
        return wwn && lun ? FormatProgramString(Str::BbsFibreChannel, *wwn, *lun) : WideString{};
    }
    case MSG_1394_DP:
        return GetProgramString(Str::Bbs1394);
    case MSG_USB_DP: {
        const auto port = NodeField<uint8_t>(node, 4);
        return port ? FormatProgramString(Str::BbsUsbPort, *port) : WideString{};
    }
    case MSG_I2O_DP: {
        const auto tid = NodeField<uint32_t>(node, 4);
        return tid ? FormatProgramString(Str::BbsI2o, *tid) : WideString{};
    }
    case MSG_INFINIBAND_DP: {
        const auto id = NodeField<uint64_t>(node, 40);
        return id ? FormatProgramString(Str::BbsInfiniBand, *id) : WideString{};
    }
    case MSG_VENDOR_DP:
        return GetProgramString(Str::BbsVendorDevice);
    case MSG_MAC_ADDR_DP:
        return MacAddressText(node);
    case MSG_IPv4_DP: {
        const auto port = NodeField<uint16_t>(node, 12);
        return port ? FormatProgramString(Str::BbsIpv4, *port) : WideString{};
    }
    case MSG_IPv6_DP: {
        const auto port = NodeField<uint16_t>(node, 36);
        return port ? FormatProgramString(Str::BbsIpv6, *port) : WideString{};
    }
    case MSG_UART_DP: {
        const auto baud = NodeField<uint64_t>(node, 8);
        return baud ? FormatProgramString(Str::BbsUart, *baud) : WideString{};
    }
    case MSG_USB_CLASS_DP: {
        const auto deviceClass = NodeField<uint8_t>(node, 8);
        if (!deviceClass)
            return {};
        const EFI_STRING_ID id = *deviceClass == 5   ? Str::BbsUsbPhysical
                                 : *deviceClass == 8 ? Str::BbsUsbMassStorage
                                                     : Str::BbsUsbClass;
        return FormatProgramString(id, *deviceClass);
    }
    case 17: {
        const auto lun = NodeField<uint8_t>(node, 4);
        return lun ? FormatProgramString(Str::BbsUsbLogicalUnit, *lun) : WideString{};
    }
    case MSG_SATA_DP: {
        const auto port = NodeField<uint16_t>(node, 4);
        return port ? FormatProgramString(Str::BbsUsbSata, *port) : WideString{};
    }
    case 19: {
        const auto lun = NodeField<uint64_t>(node, 14);
        return lun ? FormatProgramString(Str::BbsUsbIscsi, *lun) : WideString{};
    }
    default:
        return {};
    }
}

// Gives each legacy option of "BootOrder" its group of "LegacyDevOrder", in the order's sequence. A stored order that
// does not hold together (a group running past the end) leaves both variables as they are.
void BuildLegacyGroups()
{
    if (EFI_ERROR(LocateLegacyBios()))
        return;
    const auto table = GetBbsTable();
    uint32_t attributes = StoredRuntimeVariable;
    Bytes stored = ReadVariableToPool(u"LegacyDevOrder", LegacyDevOrderVendor, &attributes);
    const Bytes bootOrder = ReadVariableToPool(u"BootOrder", EFI_GLOBAL_VARIABLE);
    if (!table || stored.empty() || bootOrder.empty()) {
        WriteGroupCounts(0);
        return;
    }
    if (attributes == 0)
        attributes = StoredRuntimeVariable;

    struct Taken {
        BOOT_OPTION* option;
        uint64_t offset;
        Vector<LEGACY_DEVICE_ENTRY> devices;
    };
    Vector<Taken> taken;
    Vector<uint16_t> order;
    Bytes groups;
    ByteReader numbers{bootOrder};
    while (numbers.Remaining() >= sizeof(uint16_t)) {
        const auto number = numbers.Read<uint16_t>();
        BOOT_OPTION* option = FindBootOption(number);
        if (!option)
            continue;
        if (!option->IsLegacy()) {
            if (!order.Append(number))
                return;
            continue;
        }
        const uint16_t bbsType = NodeAs<BBS_BBS_DEVICE_PATH>(option->Path())->DeviceType;
        std::optional<uint64_t> match;
        for (uint64_t offset = 0; offset < stored.size();) {
            const auto group = ReadLegacyGroup(stored, offset);
            if (!group)
                return;
            const uint64_t next = offset + GroupHeaderSize + group->entries.size_bytes();
            if (!group->entries.empty() && group->bbsType == bbsType &&
                (group->entries[0] & 0xFF) < table->entries.size()) {
                const BBS_TABLE& first = table->entries[group->entries[0] & 0xFF];
                auto* handle = reinterpret_cast<EFI_HANDLE>(static_cast<uintptr_t>(first.IBV1));
                if (MatchLegacyGroup(*option, group->bbsType, handle)) {
                    match = offset;
                    break;
                }
            }
            offset = next;
        }
        if (!match)
            continue;
        const auto group = ReadLegacyGroup(stored, *match);
        Vector<uint16_t> entries = EntriesInTable(*group, table->entries.size());
        std::memcpy(&stored[*match], &TakenGroupType, sizeof(TakenGroupType));
        for (uint16_t& entry : entries) {
            if ((entry & DisabledEntryBits) == DisabledEntryBits &&
                (bbsType == BbsEmbeddedNetwork || !IsDeviceInDisabledDevs(table->entries[entry & 0xFF])))
                entry &= 0xFF;
        }
        MoveDisabledLast(entries);
        Taken record{option, groups.size(), {}};
        for (const uint16_t entry : entries) {
            if (!record.devices.Append(MakeDeviceEntry(*table, bbsType, entry)))
                return;
        }
        bool ok = Put(groups, uint32_t{bbsType}) && Put(groups, static_cast<uint16_t>(2 + 2 * entries.size()));
        for (const uint16_t entry : entries)
            ok = ok && Put(groups, entry);
        if (!ok || !order.Append(number) || !taken.Append(std::move(record)))
            return;
    }
    for (Taken& group : taken) {
        group.option->groupOffset = group.offset;
        group.option->deviceCount = static_cast<uint16_t>(group.devices.size());
        group.option->devices = std::move(group.devices);
    }
    WriteVariable(u"LegacyDevOrder", LegacyDevOrderVendor, attributes, groups);
    WriteVariable(u"BootOrder", EFI_GLOBAL_VARIABLE, StoredRuntimeVariable, BytesOfRange(order));
    WriteGroupCounts(static_cast<uint16_t>(taken.size()));
}

EFI_STATUS SaveLegacyDevOrder(ByteSpan entry)
{
    const Bytes bootOrder = ReadVariableToPool(u"BootOrder", EFI_GLOBAL_VARIABLE);
    if (bootOrder.empty())
        return EFI_SUCCESS;
    const auto table = GetBbsTable();
    Bytes storedForm;
    Bytes cachedForm;
    Bytes disabledDevs;
    Vector<std::pair<BOOT_OPTION*, uint64_t>> moved;
    ByteReader numbers{bootOrder};
    while (numbers.Remaining() >= sizeof(uint16_t)) {
        BOOT_OPTION* option = FindBootOption(numbers.Read<uint16_t>());
        // A walk that ends early changes nothing and writes nothing.
        if (!option)
            return EFI_SUCCESS;
        if (!option->IsLegacy() || std::ranges::any_of(moved, [option](auto& m) { return m.first == option; }))
            continue;
        const auto group = ReadLegacyGroup(entry, option->groupOffset);
        if (!group || group->entries.size() < option->deviceCount)
            return EFI_SUCCESS;
        const uint64_t place = cachedForm.size();
        const ByteSpan bytes = entry.subspan(option->groupOffset, GroupHeaderSize + 2u * option->deviceCount);
        if (!cachedForm.AppendRange(bytes))
            return EFI_OUT_OF_RESOURCES;
        Vector<uint16_t> entries;
        if (!entries.Assign(group->entries.first(option->deviceCount)))
            return EFI_OUT_OF_RESOURCES;
        for (const LEGACY_DEVICE_ENTRY& device : option->devices) {
            if (std::ranges::find(entries, device.bbsIndex) != entries.end())
                continue;
            const auto free = std::ranges::find(entries, BootDisabledMarker);
            if (free == entries.end())
                continue;
            *free = static_cast<uint16_t>(DisabledEntryBits | device.bbsIndex);
            if (table && device.bbsIndex < table->entries.size()) {
                const DevicePath* path = DevicePathOfEntry(table->entries[device.bbsIndex]);
                if (path && !disabledDevs.AppendRange(DevicePathBytes(path)))
                    return EFI_OUT_OF_RESOURCES;
            }
        }
        if (!storedForm.AppendRange(bytes.first(GroupHeaderSize)) ||
            !storedForm.AppendRange(ByteSpan{reinterpret_cast<const uint8_t*>(entries.data()), entries.size() * 2}) ||
            !moved.Append({option, place}))
            return EFI_OUT_OF_RESOURCES;
    }
    for (auto& [option, place] : moved)
        option->groupOffset = place;
    SetSetupVariable(VariableLegacyDevOrder, cachedForm);

    uint32_t attributes = 0;
    const Bytes before = ReadVariableToPool(u"LegacyDevOrder", LegacyDevOrderVendor, &attributes);
    if (!std::ranges::equal(before, storedForm))
        SignalProtocolGuid(SIGNAL_BOOT_ORDER_CHANGED);
    const EFI_STATUS status = WriteVariable(u"LegacyDevOrder", LegacyDevOrderVendor,
                                            attributes ? attributes : StoredRuntimeVariable, storedForm);
    if (disabledDevs.empty())
        DeleteVariable(u"DisabledDevs", DisabledDevsVendor);
    else
        WriteVariable(u"DisabledDevs", DisabledDevsVendor, StoredVariable, disabledDevs);
    return status;
}

void SelectLegacyGroup(size_t index)
{
    CurrentLegacyGroup = nullptr;
    for (BOOT_OPTION& option : BootOptions) {
        if (!option.IsLegacy() || (HideHiddenBootOptions && option.IsHidden()))
            continue;
        if (index-- == 0) {
            CurrentLegacyGroup = &option;
            return;
        }
    }
}

const char16_t* GetLegacyGroupName(const BOOT_OPTION& option)
{
    Bytes order;
    if (!ReadSetupVariable(VariableLegacyDevOrder, order))
        return nullptr;
    const auto group = ReadLegacyGroup(order, option.groupOffset);
    if (!group || group->entries.empty())
        return nullptr;
    if (group->entries[0] == BootDisabledMarker) {
        const WideString disabled = GetProgramString(Str::BbsDisabledInOrder);
        CopyText(DisabledGroupName, disabled.View());
        return DisabledGroupName;
    }
    for (const LEGACY_DEVICE_ENTRY& device : option.devices) {
        if (device.bbsIndex == group->entries[0])
            return device.name;
    }
    return option.description.CStr();
}

bool IsLegacyDeviceDisabled(const BOOT_OPTION& option, size_t device, bool orderCheck)
{
    Bytes order;
    if (!ReadSetupVariable(VariableLegacyDevOrder, order) || device >= option.devices.size())
        return true;
    const auto group = ReadLegacyGroup(order, option.groupOffset);
    if (!group)
        return true;
    if (orderCheck) {
        return !CachedOrder(VariableBootOrder).Contains(option.number) ||
               std::ranges::find(group->entries, option.devices[device].bbsIndex) == group->entries.end();
    }
    return !option.IsActive() || device >= group->entries.size() || group->entries[device] == BootDisabledMarker;
}
