// The browser as other drivers see it.
#pragma once

#include "uefi/hii_config_access.h"

struct EFI_SCREEN_DESCRIPTOR {
    size_t LeftColumn;
    size_t RightColumn;
    size_t TopRow;
    size_t BottomRow;
};

struct EFI_FORM_BROWSER2_PROTOCOL {
    static constexpr EFI_GUID Guid = "B9D4C360-BCFB-4F9B-9298-53C136982258"_guid;

    EFI_STATUS(*SendForm)
    (const EFI_FORM_BROWSER2_PROTOCOL*, EFI_HII_HANDLE* handles, size_t handleCount, const EFI_GUID* formSet,
     EFI_FORM_ID, const EFI_SCREEN_DESCRIPTOR*, EFI_BROWSER_ACTION_REQUEST* request);
    EFI_STATUS(*BrowserCallback)
    (const EFI_FORM_BROWSER2_PROTOCOL*, size_t* resultsSize, char16_t* results, bool retrieve,
     const EFI_GUID* variableGuid, const char16_t* variableName);
};
