#include "common/debug.h"

#include "common/services.h"

void ReportStatusCodeValue(uint32_t type, uint32_t value, uint32_t instance, const EFI_STATUS_CODE_DATA* data)
{
    if (const auto* platform = LocateProtocol<EFI_STATUS_CODE_PROTOCOL>())
        platform->ReportStatusCode(type, value, instance, nullptr, data);
}

void PrintDebugMessageV(std::string_view format, FormatArguments arguments)
{
    constexpr std::string_view overflowMark = "... DEBUG BUFFER OVERFLOW!!!";
    char text[2008];
    if (FormatAsciiStringV(text, format, arguments) == sizeof(text) - 1)
        CopyText(std::span{text}.last(overflowMark.size() + 1), overflowMark);

    using Data = EFI_STATUS_CODE_STRING_DATA;
    constexpr uint16_t headerSize = sizeof(EFI_STATUS_CODE_DATA);
    const Data data{{headerSize, sizeof(Data) - headerSize, Data::Guid}, Data::Ascii, text};
    ReportStatusCodeValue(EFI_DEBUG_CODE, 0, 0, &data.DataHeader);
}
