// The default legacy device order: each BBS group of the default paired with the group of the same device type that
// the stored order holds, so that the groups keep the places that the legacy boot options point at.
#include "common/byte_reader.h"
#include "common/device_path.h"
#include "common/services.h"
#include "common/variables.h"
#include "engine/boot/boot_options.h"
#include "engine/boot/legacy_groups.h"
#include "engine/variables/defaults.h"
#include "uefi/legacy_bios.h"

namespace {

constexpr uint32_t BbsHardDisk = 2;
constexpr size_t GroupHeaderSize = 6; // the 32-bit device type and the 16-bit length

struct GroupSpan {
    uint32_t type;
    ByteSpan bytes; // header and entries
    uint16_t firstDevice;
};

// The groups of an order, in turn; nothing when one has a length of zero or one that leaves the order.
std::optional<Vector<GroupSpan>> SplitGroups(ByteSpan order)
{
    Vector<GroupSpan> groups;
    ByteReader reader{order};
    while (!reader.AtEnd()) {
        const size_t start = reader.Position();
        const auto type = reader.Read<uint32_t>();
        const auto length = reader.Read<uint16_t>();
        if (!reader.Ok() || length == 0 || length >= order.size())
            return std::nullopt;
        const ByteSpan entries = reader.ReadBytes(length - sizeof(uint16_t));
        if (!reader.Ok() || !groups.Append({type, order.subspan(start, reader.Position() - start),
                                            ByteReader{entries}.Read<uint16_t>()}))
            return std::nullopt;
    }
    return groups;
}

struct BbsTable {
    std::span<const BBS_TABLE> entries;
};

// The table of the platform's Legacy BIOS; nothing on a platform without one.

std::optional<BbsTable> ReadBbsTable()
{
    auto* bios = EFI_ERROR(LocateLegacyBios()) ? nullptr : LegacyBiosInterface();
    uint16_t hddCount = 0, bbsCount = 0;
    void* hddInfo = nullptr;
    BBS_TABLE* table = nullptr;
    if (!bios || EFI_ERROR(bios->GetBbsInfo(bios, &hddCount, &hddInfo, &bbsCount, &table)) || !table)
        return std::nullopt;
    return BbsTable{{table, bbsCount}};
}

bool IsUsbDevice(const BbsTable& bbs, uint16_t index)
{
    if (index >= bbs.entries.size())
        return false;
    const auto* path = HandleProtocol<EFI_DEVICE_PATH_PROTOCOL>(reinterpret_cast<EFI_HANDLE>(bbs.entries[index].IBV1),
                                                                EFI_DEVICE_PATH_PROTOCOL::Guid);
    const auto* nodes = reinterpret_cast<const DevicePath*>(path);
    return nodes && (FindNode(nodes, MESSAGING_DEVICE_PATH, MSG_USB_DP) ||
                     FindNode(nodes, MESSAGING_DEVICE_PATH, MSG_USB_CLASS_DP) ||
                     FindNode(nodes, MESSAGING_DEVICE_PATH, MSG_USB_WWID_DP));
}

bool Lists(const GroupSpan& group, uint16_t device)
{
    ByteReader entries{group.bytes.subspan(GroupHeaderSize)};
    while (!entries.AtEnd()) {
        if (entries.Read<uint16_t>() == device)
            return true;
    }
    return false;
}

} // namespace

Bytes OrderDefaultLegacyGroups(ByteSpan defaultOrder)
{
    const auto bbs = ReadBbsTable();
    const Bytes stored = ReadVariableById(LegacyDevOrderVariable);
    if (!bbs || stored.size() != defaultOrder.size())
        return {};
    const auto storedGroups = SplitGroups(stored);
    const auto defaultGroups = SplitGroups(defaultOrder);
    if (!storedGroups || !defaultGroups)
        return {};
    Bytes result;
    for (const GroupSpan& group : *storedGroups) {
        const auto pairs = [&](const GroupSpan& candidate) {
            return candidate.type == group.type &&
                   (group.type != BbsHardDisk ||
                    IsUsbDevice(*bbs, candidate.firstDevice) == IsUsbDevice(*bbs, group.firstDevice));
        };
        const auto found = std::ranges::find_if(*defaultGroups, pairs);
        // A group that the default lacks keeps its stored devices, so that every group keeps its place.
        if (!result.AppendRange(found != defaultGroups->end() ? found->bytes : group.bytes))
            return {};
    }
    // Groups of other lengths would move the places that the options point at: the stored order stands.
    if (result.size() != stored.size() && !result.Assign(stored))
        return {};
    return result;
}

EFI_STATUS MergeDefaultLegacyDevOrder(VARIABLE_CACHE_ENTRY& working, const VARIABLE_CACHE_ENTRY& defaults)
{
    const auto bbs = ReadBbsTable();
    const Bytes bootOrder = ReadVariableToPool(u"BootOrder", EFI_GLOBAL_VARIABLE);
    if (!bbs || bootOrder.empty())
        return EFI_NOT_FOUND;
    const auto defaultGroups = SplitGroups(defaults.value);
    if (!defaultGroups)
        return EFI_VOLUME_CORRUPTED;

    Bytes merged;
    Vector<std::pair<BOOT_OPTION*, uint64_t>> places;
    ByteReader order{bootOrder};
    while (order.Remaining() >= sizeof(uint16_t)) {
        BOOT_OPTION* option = FindBootOption(order.Read<uint16_t>());
        if (!option)
            return EFI_NOT_FOUND;
        if (!option->IsLegacy() || option->devices.empty())
            continue;
        const auto group = ReadLegacyGroup(working.value, option->groupOffset);
        const uint16_t first = option->devices[0].bbsIndex;
        const auto found = std::ranges::find_if(*defaultGroups, [&](const GroupSpan& candidate) {
            return group && candidate.type == group->bbsType && candidate.bytes.size() > GroupHeaderSize &&
                   Lists(candidate, first);
        });
        if (found == defaultGroups->end())
            continue;
        if (!places.Append({option, merged.size()}) || !merged.AppendRange(found->bytes))
            return EFI_OUT_OF_RESOURCES;
    }
    if (!merged.Resize(std::max(merged.size(), defaults.value.size())))
        return EFI_OUT_OF_RESOURCES;
    for (const auto& [option, place] : places)
        option->groupOffset = place;
    const Bytes stored = ReadVariableById(LegacyDevOrderVariable);
    const bool changed = !std::ranges::equal(merged, stored);
    working.value = std::move(merged);
    if (changed)
        SignalProtocolGuid(SIGNAL_BOOT_ORDER_CHANGED);
    return EFI_SUCCESS;
}
