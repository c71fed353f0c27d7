#include "board/update/firmware_info.h"

#include "board/update/flash_store.h"
#include "board/update/update_service.h"
#include "common/debug.h"
#include "common/services.h"
#include "protocols/board_services.h"

#include <cstring>

namespace board {
namespace {

BOARD_FIRMWARE_PROTOCOL Firmware;
BOARD_INFO_PROTOCOL Info;
Bytes Flashed;

EFI_STATUS GetItem(uint32_t item, void** data, size_t* size)
{
    if (!data || !size)
        return EFI_INVALID_PARAMETER;
    if (item != BOARD_INFO_PROTOCOL::FirmwareVersion)
        return EFI_NOT_FOUND;
    *data = Firmware.running.versionLine;
    *size = std::strlen(Firmware.running.versionLine);
    return EFI_SUCCESS;
}

} // namespace

EFI_STATUS PublishFirmwareFacts(ByteSpan volume)
{
    const auto facts = FactsOfVolume(volume);
    if (!facts)
        return EFI_NOT_FOUND;
    Firmware.running = *facts;
    Info.GetItem = GetItem;
    PrintDebugMessage("Board: firmware %a version %a\n", Firmware.running.model, Firmware.running.versionLine);
    if (const EFI_STATUS status = InstallProtocolOnNewHandle(BOARD_FIRMWARE_PROTOCOL::Guid, &Firmware);
        EFI_ERROR(status))
        return status;
    return InstallProtocolOnNewHandle(BOARD_INFO_PROTOCOL::Guid, &Info);
}

ByteSpan ChooseStartVolume(ByteSpan builtIn)
{
    // The stored bytes stay for as long as the firmware runs from them.
    Flashed = ReadFlashedVolume(FindFlashStore());
    const ByteSpan flashed = BytesOfRange(Flashed);
    if (!flashed.empty() && IsSoundVolume(flashed) && FactsOfVolume(flashed)) {
        PrintDebugMessage("Board: starting from the flashed volume of %d bytes\n",
                          static_cast<uint32_t>(flashed.size()));
        return flashed;
    }
    return builtIn;
}

} // namespace board
