#include "engine/boot/boot_order_edit.h"

#include "common/services.h"
#include "common/variables.h"
#include "engine/boot/boot_options.h"
#include "engine/boot/legacy_groups.h"
#include "engine/boot/setup_variables.h"
#include "engine/boot/variable_names.h"
#include "engine/post/post_manager.h"
#include "engine/post/program_strings.h"

#include <algorithm>

namespace {

// Options deleted in setup, kept until the changes are saved or discarded.
struct RemovedOption {
    bool isDriver;
    size_t position; // in its list when it was removed
    BOOT_OPTION option;
};
Vector<RemovedOption> RemovedOptions;

EFI_STATUS EditCachedOrderVariable(uint16_t id, uint16_t marker, uint16_t value, uint32_t offset, Bytes& result)
{
    Vector<uint16_t> order = CachedOrder(id);
    if (order.empty() || offset % 2 != 0)
        return EFI_INVALID_PARAMETER;
    if (const EFI_STATUS status = EditOrderPosition(order, offset / 2, value, marker); EFI_ERROR(status))
        return status;
    return result.Assign(BytesOfRange(order)) ? EFI_SUCCESS : EFI_OUT_OF_RESOURCES;
}

void Announce(EFI_STRING_ID message)
{
    const WideString title = GetProgramString(Str::BootOptionDeletedTitle);
    const WideString text = GetProgramString(message);
    uint8_t answer = 0;
    ShowPostMessageBox(title.CStr(), text.CStr(), 1, &answer);
}

EFI_STATUS StoreCount(uint16_t id, size_t count)
{
    const auto value = static_cast<uint16_t>(count);
    return SetSetupVariable(id, BytesOf(value));
}

EFI_STATUS DeleteOption(Vector<BOOT_OPTION>& list, uint16_t orderId, uint16_t marker, uint16_t number, bool isDriver)
{
    if (!LocateProtocol<POST_MANAGER_PROTOCOL>())
        return EFI_NOT_FOUND;
    const auto option = std::ranges::find(list, number, &BOOT_OPTION::number);
    if (option == list.end() || option->IsLegacy())
        return EFI_SUCCESS;
    Vector<uint16_t> order = CachedOrder(orderId);
    if (order.empty())
        return EFI_SUCCESS;
    // A disabled option stands in the order as one marker.
    const auto position = std::ranges::find(order, number);
    if (position != order.end())
        order.RemoveAt(static_cast<size_t>(position - order.begin()));
    else if (const auto disabled = std::ranges::find(order, marker); disabled != order.end())
        order.RemoveAt(static_cast<size_t>(disabled - order.begin()));
    if (!RemovedOptions.Reserve(RemovedOptions.size() + 1))
        return EFI_OUT_OF_RESOURCES;
    // The records behind the removed one move up, so the current group is found again by its number.
    const bool inGroup = CurrentLegacyGroup != nullptr;
    const uint16_t group = inGroup ? CurrentLegacyGroup->number : 0;
    const auto place = static_cast<size_t>(option - list.begin());
    (void)RemovedOptions.Append({isDriver, place, std::move(*option)});
    list.RemoveAt(place);
    SetSetupVariable(orderId, BytesOfRange(order));
    CurrentLegacyGroup = inGroup ? FindBootOption(group) : nullptr;
    return EFI_SUCCESS;
}

} // namespace

EFI_STATUS EditOrderPosition(std::span<uint16_t> order, size_t position, uint16_t value, uint16_t marker)
{
    if (position >= order.size())
        return EFI_INVALID_PARAMETER;
    const uint16_t former = order[position];
    if (value == former)
        return EFI_SUCCESS;
    if (value == marker) {
        std::rotate(order.begin() + position, order.begin() + position + 1, order.end());
        order.back() = marker;
        return EFI_SUCCESS;
    }
    const auto held = std::ranges::find(order, value);
    if (former == marker) {
        const auto firstMarker = std::ranges::find(order, marker);
        if (held == order.end()) {
            *firstMarker = value;
        } else if (held < firstMarker) {
            // The entries after the option move up, and it takes the place before the first disabled one.
            std::rotate(held, held + 1, firstMarker);
        }
        return EFI_SUCCESS;
    }
    order[position] = value;
    if (held != order.end())
        *held = former;
    return EFI_SUCCESS;
}

EFI_STATUS EditBootOrderValue(uint16_t value, uint32_t offset, Bytes& order)
{
    return EditCachedOrderVariable(VariableBootOrder, BootDisabledMarker, value, offset, order);
}

EFI_STATUS EditDriverOrderValue(uint16_t value, uint32_t offset, Bytes& order)
{
    return EditCachedOrderVariable(VariableDriverOrder, DriverDisabledMarker, value, offset, order);
}

EFI_STATUS EditLegacyDevOrderValue(uint16_t value, uint32_t offset, Bytes& order)
{
    Bytes cached;
    if (!CurrentLegacyGroup || !ReadSetupVariable(VariableLegacyDevOrder, cached))
        return EFI_INVALID_PARAMETER;
    const uint64_t first = CurrentLegacyGroup->groupOffset + 6;
    const auto group = ReadLegacyGroup(cached, CurrentLegacyGroup->groupOffset);
    if (!group || offset < first || (offset - first) % 2 != 0)
        return EFI_INVALID_PARAMETER;
    const size_t count = std::min<size_t>(CurrentLegacyGroup->deviceCount, group->entries.size());
    std::span<uint16_t> entries{reinterpret_cast<uint16_t*>(cached.data() + first), count};
    if (const EFI_STATUS status = EditOrderPosition(entries, (offset - first) / 2, value, BootDisabledMarker);
        EFI_ERROR(status))
        return status;
    order = std::move(cached);
    return EFI_SUCCESS;
}

EFI_STATUS GetAdjacentLegacyDevice(uint32_t offset, bool up, uint16_t& device)
{
    Bytes cached;
    if (!CurrentLegacyGroup || !ReadSetupVariable(VariableLegacyDevOrder, cached))
        return EFI_NOT_FOUND;
    const auto group = ReadLegacyGroup(cached, CurrentLegacyGroup->groupOffset);
    const uint64_t first = CurrentLegacyGroup->groupOffset + 6;
    if (!group || offset < first || (offset - first) % 2 != 0 || (offset - first) / 2 >= group->entries.size())
        return EFI_INVALID_PARAMETER;
    const size_t position = (offset - first) / 2;
    const uint16_t here = group->entries[position];
    device = here; // a disabled entry stays, as do the first going up and the last enabled one going down
    if (here != BootDisabledMarker && up)
        device = group->entries[position == 0 ? 0 : position - 1];
    else if (here != BootDisabledMarker && position + 1 < group->entries.size() &&
             group->entries[position + 1] != BootDisabledMarker)
        device = group->entries[position + 1];
    return EFI_SUCCESS;
}

EFI_STATUS DeleteBootOption(uint16_t number)
{
    const EFI_STATUS status = DeleteOption(BootOptions, VariableBootOrder, BootDisabledMarker, number, false);
    if (EFI_ERROR(status) || FindBootOption(number))
        return status;
    StoreCount(VariableBootOptionCount, BootOptions.size());
    if (!EFI_ERROR(StoreCount(VariableBootEntryCount, CountBootEntries())))
        Announce(Str::BootOptionDeleted);
    return EFI_SUCCESS;
}

EFI_STATUS DeleteDriverOption(uint16_t number)
{
    if (DriverOptions.empty())
        return EFI_SUCCESS;
    const EFI_STATUS status = DeleteOption(DriverOptions, VariableDriverOrder, DriverDisabledMarker, number, true);
    if (EFI_ERROR(status) || FindDriverOption(number))
        return status;
    if (!EFI_ERROR(StoreCount(VariableDriverOptionCount, DriverOptions.size())))
        Announce(Str::DriverOptionDeleted);
    return EFI_SUCCESS;
}

void DeleteRemovedOptionVariables()
{
    for (const RemovedOption& removed : RemovedOptions) {
        const WideString name = OptionVariableName(removed.isDriver ? u"Driver" : u"Boot", removed.option.number);
        if (name)
            DeleteVariable(name.CStr(), EFI_GLOBAL_VARIABLE);
    }
    RemovedOptions.Reset();
}

// Each option goes back to its place, so that the lists follow the stored orders again; the last removed comes back
// first.
void RestoreRemovedOptions()
{
    for (size_t i = RemovedOptions.size(); i-- > 0;) {
        RemovedOption& removed = RemovedOptions[i];
        Vector<BOOT_OPTION>& list = removed.isDriver ? DriverOptions : BootOptions;
        (void)list.Insert(std::min(removed.position, list.size()), std::move(removed.option));
    }
    RemovedOptions.Reset();
}
