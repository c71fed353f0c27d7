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

EFI_STATUS FitDefaultOrder(uint32_t, Bytes&)
{
    return EFI_UNSUPPORTED;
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
