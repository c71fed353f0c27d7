// A relative pointing device.
#pragma once

#include "uefi/base.h"

struct EFI_SIMPLE_POINTER_STATE {
    int32_t RelativeMovementX;
    int32_t RelativeMovementY;
    int32_t RelativeMovementZ;
    bool LeftButton;
    bool RightButton;
};

struct EFI_SIMPLE_POINTER_MODE {
    uint64_t ResolutionX;
    uint64_t ResolutionY;
    uint64_t ResolutionZ;
    bool LeftButton;
    bool RightButton;
};

struct EFI_SIMPLE_POINTER_PROTOCOL {
    static constexpr EFI_GUID Guid = "31878C87-0B75-11D5-9A4F-0090273FC14D"_guid;

    EFI_STATUS (*Reset)(EFI_SIMPLE_POINTER_PROTOCOL*, bool extendedVerification);
    EFI_STATUS (*GetState)(EFI_SIMPLE_POINTER_PROTOCOL*, EFI_SIMPLE_POINTER_STATE* state);
    EFI_EVENT WaitForInput;
    EFI_SIMPLE_POINTER_MODE* Mode;
};
