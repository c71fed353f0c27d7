#include "engine/boot/boot_options.h"

#include "common/byte_reader.h"
#include "common/format.h"
#include "common/services.h"
#include "common/variables.h"
#include "engine/boot/hot_key_boot.h"
#include "engine/boot/legacy_groups.h"
#include "engine/boot/setup_variables.h"
#include "engine/boot/variable_names.h"
#include "engine/forms/variable_commit.h"
#include "engine/post/post_state.h"
#include "uefi/block_io.h"

Vector<BOOT_OPTION> BootOptions;
Vector<BOOT_OPTION> DriverOptions;
uint16_t BootDisabledMarker = 0xFFFF;
uint16_t DriverDisabledMarker = 0xFFFF;
BOOT_OPTION* CurrentLegacyGroup;

namespace {

constexpr EFI_GUID BootManagerVendor = "B4909CF3-7B93-4751-9BD8-5BA8220B9BB2"_guid;
constexpr EFI_GUID DriverManagerVendor = "C0B4FB05-15E5-4588-9FE9-B3D39C067715"_guid;
constexpr EFI_GUID BootNowCountVendor = "052E6EB0-F240-42C5-8309-45874545C6B4"_guid;
constexpr EFI_GUID BootFlowVendor = "EF152FB4-7B2F-427D-BDB4-7E0A05826E64"_guid;

bool HasDriveNode(const DevicePath* path)
{
    for (const DevicePath& node : DevicePathNodes{path}) {
        if (node.Type == MESSAGING_DEVICE_PATH &&
            (node.SubType == MSG_ATAPI_DP || node.SubType == MSG_USB_DP || node.SubType == MSG_SATA_DP ||
             node.SubType == MSG_NVME_NAMESPACE_DP))
            return true;
        if (node.Type == BBS_DEVICE_PATH && node.SubType == 9)
            return true;
    }
    return false;
}

// The Block I/O of the whole disk that the path leads to.
EFI_BLOCK_IO_PROTOCOL* WholeDiskOf(const DevicePath* path)
{
    EFI_HANDLE handle = nullptr;
    const DevicePath* rest = path;
    if (EFI_ERROR(BootServices->LocateDevicePath(&EFI_BLOCK_IO_PROTOCOL::Guid, &rest, &handle)))
        return nullptr;
    auto* blocks = HandleProtocol<EFI_BLOCK_IO_PROTOCOL>(handle);
    if (!blocks || !blocks->Media->LogicalPartition)
        return blocks;
    const auto* partitionPath = HandleProtocol<DevicePath>(handle);
    OwnedDevicePath parent = CloneDevicePath(partitionPath);
    if (!parent)
        return nullptr;
    // Cut the partition node off.
    auto* last = const_cast<DevicePath*>(LastNode(parent.get()));
    if (!last)
        return nullptr;
    *last = EndOfDevicePath;
    rest = parent.get();
    if (EFI_ERROR(BootServices->LocateDevicePath(&EFI_BLOCK_IO_PROTOCOL::Guid, &rest, &handle)) || !IsEndNode(rest))
        return nullptr;
    return HandleProtocol<EFI_BLOCK_IO_PROTOCOL>(handle);
}

void AppendDriveSize(BOOT_OPTION& option)
{
    if (!HasDriveNode(option.Path()))
        return;
    const WideString size = DriveSizeText(option.Path());
    if (!size)
        return;
    WideView text = option.description;
    while (!text.empty() && text.back() == u' ')
        text.remove_suffix(1);
    WideString described = FormatText(u"%s %s ", text, size);
    if (described)
        option.description = std::move(described);
}

bool Contains(const Vector<BOOT_OPTION>& list, uint16_t number)
{
    return std::ranges::any_of(list, [number](const BOOT_OPTION& option) { return option.number == number; });
}

// False when the list could not grow to hold the option; one that cannot be read is skipped.
bool LoadOption(Vector<BOOT_OPTION>& list, uint16_t number, const char16_t* name, bool isBoot)
{
    if (Contains(list, number))
        return true;
    const Bytes variable = ReadVariableToPool(name, EFI_GLOBAL_VARIABLE);
    auto option = ParseLoadOption(number, variable);
    if (!option)
        return true;
    if (isBoot)
        AppendDriveSize(*option);
    // The list grows by ten records at a time.
    if (list.size() % 10 == 0 && !list.Reserve(list.size() + 10))
        return false;
    return list.Append(std::move(*option));
}

uint16_t LowestFreeMarker(const Vector<BOOT_OPTION>& list)
{
    uint16_t marker = 0xFFFF;
    while (Contains(list, marker))
        --marker;
    return marker;
}

// Active options in stored order, the other active ones in list order, then the inactive ones.
Vector<uint16_t> NormalizedOrder(const Vector<BOOT_OPTION>& list, ByteSpan stored)
{
    Vector<uint16_t> order;
    ByteReader reader{stored};
    while (reader.Remaining() >= 2) {
        const auto number = reader.Read<uint16_t>();
        const auto option = std::ranges::find(list, number, &BOOT_OPTION::number);
        if (option != list.end() && option->IsActive() && !order.Contains(number) && !order.Append(number))
            return {};
    }
    for (const BOOT_OPTION& option : list) {
        if (option.IsActive() && !order.Contains(option.number) && !order.Append(option.number))
            return {};
    }
    for (const BOOT_OPTION& option : list) {
        if (!option.IsActive() && !order.Append(option.number))
            return {};
    }
    if constexpr (HideHiddenBootOptions)
        MoveHiddenOptionsLast(list, order);
    return order;
}

// Puts the list in the order's sequence, which names each option once, so that whatever walks it meets the options as
// they boot.
void SortByOrder(Vector<BOOT_OPTION>& list, const Vector<uint16_t>& order)
{
    const auto position = [&order](const BOOT_OPTION& option) {
        return std::ranges::find(order, option.number) - order.begin();
    };
    std::ranges::sort(list, {}, position);
}

void WriteCount(const char16_t* name, const EFI_GUID& vendor, uint16_t count)
{
    WriteVariable(name, vendor, VolatileVariable, BytesOf(count));
}

void NormalizeOrder(Vector<BOOT_OPTION>& list, const char16_t* orderName, uint16_t cacheId)
{
    const Bytes stored = ReadVariableToPool(orderName, EFI_GLOBAL_VARIABLE);
    const Vector<uint16_t> order = NormalizedOrder(list, stored);
    if (order.size() != list.size())
        return;
    WriteVariable(orderName, EFI_GLOBAL_VARIABLE, StoredRuntimeVariable, BytesOfRange(order));
    SortByOrder(list, order);
    ReloadSetupVariable(cacheId);
}

void NormalizeBootOrder()
{
    NormalizeOrder(BootOptions, u"BootOrder", VariableBootOrder);
    BuildLegacyGroups();
    ReloadSetupVariable(VariableBootOrder);
    ReloadSetupVariable(VariableLegacyDevOrder);
    WriteCount(u"BootManager", BootManagerVendor, static_cast<uint16_t>(BootOptions.size()));
    WriteCount(u"BootNowCount", BootNowCountVendor, CountBootEntries());
}

void NormalizeDriverOrder()
{
    NormalizeOrder(DriverOptions, u"DriverOrder", VariableDriverOrder);
    WriteCount(u"DriverManager", DriverManagerVendor, static_cast<uint16_t>(DriverOptions.size()));
}

bool LoadBootOptionByNumber(uint16_t number)
{
    const WideString name = OptionVariableName(u"Boot", number);
    return name && LoadOption(BootOptions, number, name.CStr(), true);
}

// A single boot takes the first option of the order, and the one that BootNext names, which it boots first.
bool LoadSingleBootOption()
{
    bool complete = true;
    const Vector<uint16_t> order = CachedOrder(VariableBootOrder);
    if (!order.empty())
        complete = LoadBootOptionByNumber(order[0]);
    if (const auto bootNext = ReadVariable<uint16_t>(u"BootNext", EFI_GLOBAL_VARIABLE))
        complete = LoadBootOptionByNumber(*bootNext) && complete;
    return complete;
}

// What the commit of the changes needs of the lists.
void PublishListsForCommit()
{
    OptionLists.boot = {[] { return BootOptions.size(); }, [](size_t index) { return BootOptions[index].number; },
                        [](size_t index) { return &BootOptions[index].attributes; }, [] { return BootDisabledMarker; }};
    OptionLists.drivers = {
        [] { return DriverOptions.size(); }, [](size_t index) { return DriverOptions[index].number; },
        [](size_t index) { return &DriverOptions[index].attributes; }, [] { return DriverDisabledMarker; }};
    OptionLists.saveLegacyDevOrder = SaveLegacyDevOrder;
}

} // namespace

void MoveHiddenOptionsLast(const Vector<BOOT_OPTION>& list, Vector<uint16_t>& order)
{
    const auto hidden = [&list](uint16_t number) {
        const auto option = std::ranges::find(list, number, &BOOT_OPTION::number);
        return option != list.end() && option->IsHidden();
    };
    for (size_t i = 0; i < order.size(); ++i) {
        if (!hidden(order[i]))
            continue;
        for (size_t j = i + 1; j < order.size(); ++j) {
            if (!hidden(order[j])) {
                std::swap(order[i], order[j]);
                break;
            }
        }
    }
}

WideString DriveSizeText(const DevicePath* path)
{
    const auto* disk = WholeDiskOf(path);
    if (!disk || !disk->Media->MediaPresent || disk->Media->BlockSize == 0xFFFF)
        return {};
    return FormatText(u"(%ldMB)", (disk->Media->LastBlock + 1) * disk->Media->BlockSize >> 20);
}

bool BOOT_OPTION::IsLegacy() const
{
    return NodeAs<BBS_BBS_DEVICE_PATH>(Path()) != nullptr;
}

std::optional<BOOT_OPTION> ParseLoadOption(uint16_t number, ByteSpan variable)
{
    ByteReader reader{variable};
    BOOT_OPTION option;
    option.number = number;
    option.attributes = reader.Read<uint32_t>();
    const auto pathLength = reader.Read<uint16_t>();
    size_t descriptionLength = 0;
    while (reader.Ok() && reader.Read<uint16_t>() != 0)
        ++descriptionLength;
    if (!reader.Ok())
        return std::nullopt;
    const ByteSpan description = variable.subspan(6, descriptionLength * sizeof(char16_t));
    const ByteSpan path = reader.ReadBytes(pathLength);
    if (!reader.Ok() || pathLength < sizeof(DevicePath))
        return std::nullopt;
    // Every instance must end inside the stated length.
    for (ByteSpan rest = path; !rest.empty();) {
        const DevicePath* instance = ParseDevicePath(rest);
        if (!instance)
            return std::nullopt;
        rest = rest.subspan(DevicePathBytes(instance).size());
    }
    option.description = ReadWideString(description);
    if (!option.description || !option.devicePath.Assign(path) || !option.optionalData.Assign(reader.Rest()))
        return std::nullopt;
    return option;
}

EFI_STATUS BuildBootOptionList()
{
    BootDisabledMarker = DriverDisabledMarker = 0xFFFF;
    BootOptions.Reset();
    DriverOptions.Reset();
    CurrentLegacyGroup = nullptr;
    ClearHotKeyBootOptions();

    const bool singleBoot = ReadVariable<uint32_t>(u"BootFlow", BootFlowVendor) == BootFlowSingleBoot;
    bool complete = true;
    if (singleBoot) {
        complete = LoadSingleBootOption();
    } else {
        WalkVariableNames([&complete](const char16_t* name, const EFI_GUID& vendor) {
            if (vendor != EFI_GLOBAL_VARIABLE)
                return;
            if (const auto number = NumberedOptionName(name, u"Boot"))
                complete = LoadOption(BootOptions, *number, name, true) && complete;
            else if (const auto number = NumberedOptionName(name, u"Driver"))
                complete = LoadOption(DriverOptions, *number, name, false) && complete;
            else if (NumberedOptionName(name, u"Key"))
                AddHotKeyBootOption(name);
        });
    }
    BootDisabledMarker = LowestFreeMarker(BootOptions);
    DriverDisabledMarker = LowestFreeMarker(DriverOptions);
    // Orders made from lists that lack an option would drop it from the stored orders.
    if (!singleBoot && complete) {
        NormalizeBootOrder();
        NormalizeDriverOrder();
    }
    PublishListsForCommit();
    return complete ? EFI_SUCCESS : EFI_UNSUPPORTED;
}

BOOT_OPTION* FindBootOption(uint16_t number)
{
    const auto option = std::ranges::find(BootOptions, number, &BOOT_OPTION::number);
    return option == BootOptions.end() ? nullptr : option;
}

BOOT_OPTION* FindDriverOption(uint16_t number)
{
    const auto option = std::ranges::find(DriverOptions, number, &BOOT_OPTION::number);
    return option == DriverOptions.end() ? nullptr : option;
}

std::optional<BootEntry> FindBootEntry(size_t index)
{
    for (BOOT_OPTION& option : BootOptions) {
        const size_t entries = option.IsLegacy() ? option.deviceCount : 1;
        if (index < entries)
            return BootEntry{&option, index};
        index -= entries;
    }
    return std::nullopt;
}

uint16_t CountBootEntries()
{
    size_t count = 0;
    for (const BOOT_OPTION& option : BootOptions)
        count += option.IsLegacy() ? option.deviceCount : 1;
    return static_cast<uint16_t>(count);
}

WideView GetBootOptionName(const BOOT_OPTION& option)
{
    if (option.IsLegacy()) {
        if (const char16_t* name = GetLegacyGroupName(option))
            return name;
    }
    return option.description;
}

const char16_t* GetBootEntryName(size_t index)
{
    const auto entry = FindBootEntry(index);
    if (!entry || (HideHiddenBootOptions && entry->option->IsHidden()))
        return nullptr;
    if (entry->option->IsLegacy())
        return entry->option->devices[entry->device].name;
    return entry->option->description.CStr();
}

bool IsBootEntryDisabled(size_t index, bool orderCheck)
{
    const auto entry = FindBootEntry(index);
    if (!entry)
        return true;
    if (entry->option->IsLegacy())
        return IsLegacyDeviceDisabled(*entry->option, entry->device, orderCheck);
    return IsBootOptionDisabled(*entry->option, orderCheck);
}

bool IsBootOptionDisabled(const BOOT_OPTION& option, bool orderCheck)
{
    if (!orderCheck)
        return !option.IsActive();
    return !CachedOrder(VariableBootOrder).Contains(option.number);
}

Vector<uint16_t> CachedOrder(uint16_t variableId)
{
    Bytes bytes;
    Vector<uint16_t> order;
    if (!ReadSetupVariable(variableId, bytes) || !order.Resize(bytes.size() / 2))
        return {};
    CopyBytes({reinterpret_cast<uint8_t*>(order.data()), order.size() * sizeof(uint16_t)}, bytes);
    return order;
}
