// Reports to the platform: status codes, and debug texts carried by them.
#pragma once

#include "common/format.h"
#include "uefi/status_code.h"

// Does nothing on a platform without the status-code protocol.
void ReportStatusCodeValue(uint32_t type, uint32_t value, uint32_t instance = 0,
                           const EFI_STATUS_CODE_DATA* data = nullptr);

void PrintDebugMessageV(std::string_view format, FormatArguments arguments);

// The format is that of common/format.h; the caller ends the line.
template <typename... Arguments>
void PrintDebugMessage(std::string_view format, const Arguments&... arguments)
{
    PrintDebugMessageV(format, MakeFormatArguments(arguments...));
}
