// What the engine tells other drivers about POST: whether a key asked for setup or a boot-flow request is pending,
// and the calls that end the POST key timer and freeze the drives' security before a boot.
#pragma once

#include "uefi/base.h"

struct SETUP_STATUS_PROTOCOL {
    static constexpr EFI_GUID Guid = "42544F90-B0C2-42F2-884D-2769AE6599C5"_guid;

    EFI_STATUS (*GetPostKeyState)(uint8_t* setupRequested, uint32_t* bootFlow);
    EFI_STATUS (*ClosePostKeyTimer)();
    EFI_STATUS (*FreezeHddSecurity)();
};
static_assert(sizeof(SETUP_STATUS_PROTOCOL) == 3 * sizeof(void*));
