#include "engine/boot/legacy_priorities.h"

#include "common/variables.h"
#include "engine/boot/legacy_groups.h"
#include "uefi/legacy_bios.h"

namespace {

constexpr EFI_GUID LegacyDevOrderVendor = "A56074DB-65FE-45F7-BD21-2D2BDD8E9652"_guid;

std::span<BBS_TABLE> BbsTable()
{
    auto* bios = LegacyBiosInterface();
    uint16_t hddCount = 0;
    uint16_t count = 0;
    void* hddInfo = nullptr;
    BBS_TABLE* table = nullptr;
    if (!bios || EFI_ERROR(bios->GetBbsInfo(bios, &hddCount, &hddInfo, &count, &table)) || !table)
        return {};
    return {table, count};
}

void ResetPriorities(std::span<BBS_TABLE> table)
{
    for (BBS_TABLE& entry : table) {
        const uint16_t priority = entry.BootPriority;
        if (priority != BBS_DO_NOT_BOOT_FROM && priority != BBS_LOWEST_PRIORITY && priority != BBS_IGNORE_ENTRY)
            entry.BootPriority = BBS_UNPRIORITIZED_ENTRY;
    }
}

bool IsEnabledEntry(uint16_t entry, std::span<BBS_TABLE> table)
{
    return entry < 256 && entry < table.size();
}

// The option's devices missing from its stored group never boot; the group's enabled ones get the next numbers.
void AssignGroupPriorities(const BOOT_OPTION& option, const LegacyGroup& group, std::span<BBS_TABLE> table,
                           uint16_t& next, bool onlyUnprioritized)
{
    for (const LEGACY_DEVICE_ENTRY& device : option.devices) {
        if (device.bbsIndex < table.size() && std::ranges::find(group.entries, device.bbsIndex) == group.entries.end())
            table[device.bbsIndex].BootPriority = BBS_DO_NOT_BOOT_FROM;
    }
    for (const uint16_t entry : group.entries) {
        if (!IsEnabledEntry(entry, table))
            continue;
        const uint16_t priority = table[entry].BootPriority;
        const bool takes =
            onlyUnprioritized ? priority == BBS_UNPRIORITIZED_ENTRY : priority != 0 && priority != BBS_DO_NOT_BOOT_FROM;
        if (takes)
            table[entry].BootPriority = next++;
    }
}

void AssignOption(const BOOT_OPTION& option, ByteSpan stored, std::span<BBS_TABLE> table, uint16_t& next,
                  bool onlyUnprioritized)
{
    if (const auto group = ReadLegacyGroup(stored, option.groupOffset))
        AssignGroupPriorities(option, *group, table, next, onlyUnprioritized);
}

// The legacy options of the stored "BootOrder" in turn give the devices of their groups that have no priority yet
// the numbers from `next` on.
void AssignAllGroupPriorities(std::span<BBS_TABLE> table, uint16_t next)
{
    const Bytes stored = ReadVariableToPool(u"LegacyDevOrder", LegacyDevOrderVendor);
    const Bytes order = ReadVariableToPool(u"BootOrder", EFI_GLOBAL_VARIABLE);
    for (size_t at = 0; at + 1 < order.size(); at += 2) {
        const BOOT_OPTION* legacy = FindBootOption(static_cast<uint16_t>(order[at] | order[at + 1] << 8));
        if (legacy && legacy->IsLegacy())
            AssignOption(*legacy, stored, table, next, true);
    }
}

} // namespace

EFI_STATUS SetLegacyPrioritiesForEntry(const BOOT_OPTION& option, size_t device)
{
    const auto table = BbsTable();
    if (table.empty() || device >= option.devices.size())
        return EFI_UNSUPPORTED;
    ResetPriorities(table);
    if (option.devices[device].bbsIndex < table.size())
        table[option.devices[device].bbsIndex].BootPriority = 0;
    AssignAllGroupPriorities(table, 1);
    return EFI_SUCCESS;
}

EFI_STATUS SetLegacyPrioritiesForOption(const BOOT_OPTION& option, std::span<const uint16_t> remaining)
{
    const auto table = BbsTable();
    if (table.empty())
        return EFI_UNSUPPORTED;
    ResetPriorities(table);
    const Bytes stored = ReadVariableToPool(u"LegacyDevOrder", LegacyDevOrderVendor);
    uint16_t next = 0;
    if (remaining.empty()) {
        if (option.IsLegacy())
            AssignOption(option, stored, table, next, false);
        return EFI_SUCCESS;
    }
    const size_t storedCount = ReadVariableToPool(u"BootOrder", EFI_GLOBAL_VARIABLE).size() / 2;
    for (const uint16_t number : remaining.first(std::min(remaining.size(), storedCount))) {
        const BOOT_OPTION* legacy = FindBootOption(number);
        if (legacy && legacy->IsLegacy())
            AssignOption(*legacy, stored, table, next, false);
    }
    return EFI_SUCCESS;
}

EFI_STATUS LegacyBoot(const DevicePath* path)
{
    auto* bios = LegacyBiosInterface();
    if (!bios)
        return EFI_UNSUPPORTED;
    return bios->LegacyBoot(bios, path, 0, nullptr);
}
