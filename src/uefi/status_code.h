// Progress, error and debug reports to the platform.
#pragma once

#include "uefi/base.h"

enum : uint32_t { EFI_PROGRESS_CODE = 1, EFI_ERROR_CODE = 2, EFI_DEBUG_CODE = 3, EFI_STATUS_CODE_TYPE_MASK = 0xFF };

struct EFI_STATUS_CODE_DATA {
    uint16_t HeaderSize;
    uint16_t Size;
    EFI_GUID Type;
};

// Status code data that carries a zero-terminated text.
struct EFI_STATUS_CODE_STRING_DATA {
    static constexpr EFI_GUID Guid = "92D11080-496F-4D95-BE7E-037488382B0A"_guid;
    static constexpr uint32_t Ascii = 0;

    EFI_STATUS_CODE_DATA DataHeader;
    uint32_t StringType;
    const char* String;
};

struct EFI_STATUS_CODE_PROTOCOL {
    static constexpr EFI_GUID Guid = "D2B2B828-0826-48A7-B3DF-983C006024F0"_guid;

    EFI_STATUS(*ReportStatusCode)
    (uint32_t type, uint32_t value, uint32_t instance, const EFI_GUID* caller, const EFI_STATUS_CODE_DATA* data);
};
