#include "common/hob_list.h"

#include "common/services.h"

const EFI_HOB_HANDOFF_INFO_TABLE* FindHobList()
{
    return static_cast<const EFI_HOB_HANDOFF_INFO_TABLE*>(FindConfigurationTable(EFI_HOB_LIST_GUID));
}

EFI_BOOT_MODE GetBootMode()
{
    const auto* handOff = FindHobList();
    return handOff ? handOff->BootMode : BOOT_WITH_FULL_CONFIGURATION;
}
