#include "board/platform/status_log.h"

#include "board/platform/wrapped_service.h"
#include "common/format.h"
#include "common/hardware.h"
#include "common/services.h"
#include "uefi/status_code.h"

namespace board {
namespace {

void Write(std::string_view text)
{
    for (const char character : text)
        hardware::WritePort8(DebugPort, static_cast<uint8_t>(character));
}

EFI_STATUS LogStatusCode(uint32_t type, uint32_t value, uint32_t, const EFI_GUID* caller,
                         const EFI_STATUS_CODE_DATA* data)
{
    // The stock firmware's drivers name themselves, and report every device that they look at.
    if (caller)
        return EFI_SUCCESS;

    if (data && data->Type == EFI_STATUS_CODE_STRING_DATA::Guid) {
        const auto* text = reinterpret_cast<const EFI_STATUS_CODE_STRING_DATA*>(data);
        if (text->StringType == EFI_STATUS_CODE_STRING_DATA::Ascii)
            Write(ViewOf(text->String));
    } else {
        char line[40];
        const bool isError = (type & EFI_STATUS_CODE_TYPE_MASK) == EFI_ERROR_CODE;
        FormatAsciiString(line, "%a code %08X\n", isError ? "Error" : "Progress", value);
        Write(line);
    }
    return EFI_SUCCESS;
}

constexpr EFI_STATUS_CODE_PROTOCOL StatusCodes{LogStatusCode};

} // namespace

void StartStatusLog()
{
    if (auto* stock = LocateProtocol<EFI_STATUS_CODE_PROTOCOL>())
        WrapService(stock->ReportStatusCode, LogStatusCode);
    else
        InstallProtocolOnNewHandle(EFI_STATUS_CODE_PROTOCOL::Guid, &StatusCodes);
}

} // namespace board
