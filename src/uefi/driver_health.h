// The health of a driver's controllers, and the repairs it can make.
#pragma once

#include "uefi/hii.h"

enum EFI_DRIVER_HEALTH_STATUS : uint32_t {
    EfiDriverHealthStatusHealthy = 0,
    EfiDriverHealthStatusRepairRequired = 1,
    EfiDriverHealthStatusConfigurationRequired = 2,
    EfiDriverHealthStatusFailed = 3,
    EfiDriverHealthStatusReconnectRequired = 4,
    EfiDriverHealthStatusRebootRequired = 5,
};

// One message of a list that ends with a null HII handle.
struct EFI_DRIVER_HEALTH_HII_MESSAGE {
    EFI_HII_HANDLE HiiHandle;
    EFI_STRING_ID StringId;
    uint64_t MessageCode;
};

using EFI_DRIVER_HEALTH_REPAIR_NOTIFY = EFI_STATUS (*)(size_t value, size_t limit);

struct EFI_DRIVER_HEALTH_PROTOCOL {
    static constexpr EFI_GUID Guid = "2A534210-9280-41D8-AE79-CADA01A2B127"_guid;

    EFI_STATUS(*GetHealthStatus)
    (EFI_DRIVER_HEALTH_PROTOCOL*, EFI_HANDLE controller, EFI_HANDLE child, EFI_DRIVER_HEALTH_STATUS* status,
     EFI_DRIVER_HEALTH_HII_MESSAGE** messages, EFI_HII_HANDLE* formHiiHandle);
    EFI_STATUS(*Repair)
    (EFI_DRIVER_HEALTH_PROTOCOL*, EFI_HANDLE controller, EFI_HANDLE child, EFI_DRIVER_HEALTH_REPAIR_NOTIFY progress);
};
