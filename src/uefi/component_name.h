// The names that drivers give themselves and the controllers they manage. The older protocol takes ISO 639-2
// language codes ("eng"), the newer RFC 4646 ones ("en-US"); their layouts are the same.
#pragma once

#include "uefi/base.h"

template <typename Self>
struct COMPONENT_NAME_MEMBERS {
    EFI_STATUS (*GetDriverName)(Self*, const char* language, char16_t** driverName);
    EFI_STATUS(*GetControllerName)
    (Self*, EFI_HANDLE controller, EFI_HANDLE child, const char* language, char16_t** controllerName);
    const char* SupportedLanguages;
};

struct EFI_COMPONENT_NAME_PROTOCOL : COMPONENT_NAME_MEMBERS<EFI_COMPONENT_NAME_PROTOCOL> {
    static constexpr EFI_GUID Guid = "107A772C-D5E1-11D4-9A46-0090273FC14D"_guid;
};

struct EFI_COMPONENT_NAME2_PROTOCOL : COMPONENT_NAME_MEMBERS<EFI_COMPONENT_NAME2_PROTOCOL> {
    static constexpr EFI_GUID Guid = "6A7A5CFF-E8D9-4F70-BADA-75AB3025CE14"_guid;
};
