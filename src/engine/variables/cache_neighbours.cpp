// The POST flow, the option lists and the configuration routing are the business of the boot manager and of the
// forms layer; this file is where the cache meets them. Where one of them is absent, the cache behaves as on a firmware
// without it: orders are cached as stored, and variables of form sets cannot be reached.
#include "engine/variables/cache_neighbours.h"

#include "engine/boot/boot_options.h"
#include "engine/post/post_state.h"
#include "engine/variables/variable_cache.h"

bool PastSetupEntry()
{
    return POST_STATUS >= PostPhase::GraphicalSetup;
}

std::optional<uint16_t> DisabledOrderMarker(uint32_t id)
{
    switch (id) {
    case BootOrderVariable:
        return BootOptions.empty() ? std::nullopt : std::optional{BootDisabledMarker};
    case DriverOrderVariable:
        return DriverOptions.empty() ? std::nullopt : std::optional{DriverDisabledMarker};
    case LegacyDevOrderVariable:
        return BootDisabledMarker;
    default:
        return std::nullopt;
    }
}

bool IsInactiveListedOption(uint32_t id, uint16_t number)
{
    const BOOT_OPTION* option = id == DriverOrderVariable ? FindDriverOption(number) : FindBootOption(number);
    return option && !option->IsActive() && !option->IsHidden();
}

EFI_STATUS EditCachedOrder(uint32_t, uint16_t, uint32_t, Bytes&)
{
    return EFI_UNSUPPORTED;
}

EFI_STATUS ReadFormSetVariable(const SETUP_VARIABLE_RECORD&, uint32_t, uint32_t, Bytes&)
{
    return EFI_UNSUPPORTED;
}

EFI_STATUS WriteFormSetVariable(const SETUP_VARIABLE_RECORD&, ByteSpan)
{
    return EFI_UNSUPPORTED;
}
