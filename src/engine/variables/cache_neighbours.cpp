// The POST flow, the option lists are the business of the boot manager; this file is where the cache meets them. Where
// one of them is absent, the cache behaves as on a firmware without it: orders are cached as stored, and variables of
// form sets cannot be reached.
#include "engine/variables/cache_neighbours.h"

#include "engine/boot/boot_options.h"
#include "engine/boot/boot_order_edit.h"
#include "engine/boot/exit_actions.h"
#include "engine/post/post_state.h"
#include "engine/variables/defaults.h"
#include "engine/variables/variable_cache.h"

#include <algorithm>
#include <cstring>

namespace {

bool ListsBuilt(uint32_t id)
{
    return id == DriverOrderVariable ? !DriverOptions.empty() : !BootOptions.empty();
}

} // namespace

bool PastSetupEntry()
{
    return POST_STATUS >= PostPhase::GraphicalSetup;
}

std::optional<uint16_t> DisabledOrderMarker(uint32_t id)
{
    // The legacy order marks its devices whatever the boot lists hold.
    if (id == LegacyDevOrderVariable)
        return BootDisabledMarker;
    if ((id != BootOrderVariable && id != DriverOrderVariable) || !ListsBuilt(id))
        return std::nullopt;
    return id == DriverOrderVariable ? DriverDisabledMarker : BootDisabledMarker;
}

bool IsInactiveListedOption(uint32_t id, uint16_t number)
{
    const BOOT_OPTION* option = id == DriverOrderVariable ? FindDriverOption(number) : FindBootOption(number);
    return option && !option->IsActive() && !option->IsHidden();
}

EFI_STATUS EditCachedOrder(uint32_t id, uint16_t value, uint32_t offset, Bytes& order)
{
    if (!ListsBuilt(id))
        return EFI_UNSUPPORTED;
    switch (id) {
    case BootOrderVariable:
        return EditBootOrderValue(value, offset, order);
    case DriverOrderVariable:
        return EditDriverOrderValue(value, offset, order);
    case LegacyDevOrderVariable:
        return EditLegacyDevOrderValue(value, offset, order);
    default:
        return EFI_UNSUPPORTED;
    }
}

EFI_STATUS FitDefaultOrder(uint32_t id, Bytes& order)
{
    if ((id != BootOrderVariable && id != DriverOrderVariable) || !ListsBuilt(id))
        return EFI_UNSUPPORTED;
    const Vector<BOOT_OPTION>& list = id == DriverOrderVariable ? DriverOptions : BootOptions;
    const uint16_t marker = id == DriverOrderVariable ? DriverDisabledMarker : BootDisabledMarker;
    // As the cache holds an order: an option that is neither active nor hidden stands as the marker.
    const auto entryOf = [marker](const BOOT_OPTION& option) {
        return !option.IsActive() && !option.IsHidden() ? marker : option.number;
    };
    Vector<uint16_t> numbers;
    Bytes fitted;
    const auto add = [&](uint16_t number, uint16_t entry) {
        return numbers.Append(number) && fitted.AppendRange(BytesOf(entry));
    };
    // The default's options keep their places and are enabled by it; numbers of no option are dropped.
    for (size_t at = 0; at + sizeof(uint16_t) <= order.size(); at += sizeof(uint16_t)) {
        uint16_t number;
        std::memcpy(&number, &order[at], sizeof(number));
        if (numbers.Contains(number) ||
            !std::ranges::any_of(list, [number](const BOOT_OPTION& option) { return option.number == number; }))
            continue;
        if (!add(number, number))
            return EFI_OUT_OF_RESOURCES;
    }
    // The options that the default does not know follow, as they stand now.
    for (const BOOT_OPTION& option : list) {
        if (!numbers.Contains(option.number) && !add(option.number, entryOf(option)))
            return EFI_OUT_OF_RESOURCES;
    }
    order = std::move(fitted);
    return EFI_SUCCESS;
}

bool ConfirmWithMessageBox(EFI_STRING_ID title, EFI_STRING_ID message)
{
    return AskConfirmation({0, title, 0, UINT64_MAX, message, 0, 0});
}

std::optional<uint16_t> CurrentLegacyGroupOption()
{
    return CurrentLegacyGroup ? std::optional{CurrentLegacyGroup->number} : std::nullopt;
}

void ReselectLegacyGroup(std::optional<uint16_t> option)
{
    CurrentLegacyGroup = option ? FindBootOption(*option) : nullptr;
    if (CurrentLegacyGroup) {
        const uint16_t count = CurrentLegacyGroup->deviceCount;
        SetControlValue(LegacyGroupDeviceCountVariable, 0, sizeof(count), &count);
    }
}
