// The POST flow, the option lists are the business of the boot manager; this file is where the cache meets them. Where
// one of them is absent, the cache behaves as on a firmware without it: orders are cached as stored, and variables of
// form sets cannot be reached.
#include "engine/variables/cache_neighbours.h"

#include "engine/variables/defaults.h"

bool PastSetupEntry()
{
    return false;
}

std::optional<uint16_t> DisabledOrderMarker(uint32_t)
{
    return std::nullopt;
}

bool IsInactiveListedOption(uint32_t, uint16_t)
{
    return false;
}

EFI_STATUS EditCachedOrder(uint32_t, uint16_t, uint32_t, Bytes&)
{
    return EFI_UNSUPPORTED;
}

EFI_STATUS FitDefaultOrder(uint32_t, Bytes&)
{
    return EFI_UNSUPPORTED;
}

// Without the engine's message box nobody can agree.
bool ConfirmWithMessageBox(EFI_STRING_ID, EFI_STRING_ID)
{
    return false;
}

std::optional<uint16_t> CurrentLegacyGroupOption()
{
    return std::nullopt;
}

void ReselectLegacyGroup(std::optional<uint16_t>) {}

// Without the boot lists there are no legacy options, so no groups to pair or merge.
Bytes OrderDefaultLegacyGroups(ByteSpan)
{
    return {};
}

EFI_STATUS MergeDefaultLegacyDevOrder(VARIABLE_CACHE_ENTRY&, const VARIABLE_CACHE_ENTRY&)
{
    return EFI_NOT_FOUND;
}
