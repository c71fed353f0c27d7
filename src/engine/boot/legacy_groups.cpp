#include "engine/boot/legacy_groups.h"

#include "common/byte_reader.h"
#include "common/services.h"
#include "engine/boot/setup_variables.h"
#include "uefi/legacy_bios.h"

namespace {

EFI_LEGACY_BIOS_PROTOCOL* LegacyBios;

const char16_t DisabledInBbsOrder[] = u"Disabled in BBS Order";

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

// Without a Legacy BIOS no option has a group, and there is nothing to rebuild.
void BuildLegacyGroups()
{
    if (EFI_ERROR(LocateLegacyBios()))
        return;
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
    if (group->entries[0] == BootDisabledMarker)
        return DisabledInBbsOrder;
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
