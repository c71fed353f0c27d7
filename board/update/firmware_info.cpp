#include "board/update/firmware_info.h"

#include "board/update/flash_store.h"
#include "board/update/update_service.h"
#include "board/update/volume_signature.h"
#include "common/debug.h"
#include "common/services.h"
#include "protocols/board_services.h"
#include "uefi/hii_string.h"

#include <algorithm>
#include <cstring>
#include <string_view>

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

// The ids that the Main form gives the values of its firmware version and date.
constexpr EFI_STRING_ID FormVersionValue = 4000;
constexpr EFI_STRING_ID FormDateValue = 4001;

void SetFormString(const EFI_HII_STRING_PROTOCOL& strings, EFI_HII_HANDLE list, EFI_STRING_ID id, const char* language,
                   std::string_view text)
{
    char16_t wide[32] = {};
    const size_t length = std::min(text.size(), std::size(wide) - 1);
    for (size_t i = 0; i < length; ++i)
        wide[i] = static_cast<unsigned char>(text[i]);
    strings.SetString(&strings, list, id, language, wide, nullptr);
}

} // namespace

void ShowFirmwareFactsInForms(std::span<const EFI_HII_HANDLE> packageLists)
{
    const auto* strings = LocateProtocol<EFI_HII_STRING_PROTOCOL>();
    if (!strings || Firmware.running.versionLine[0] == 0)
        return;
    // The setup's footer shows the version without its year; the form shows it the same way.
    std::string_view version{Firmware.running.versionLine};
    version = version.substr(0, std::min(version.rfind('.'), version.size()));
    for (const EFI_HII_HANDLE list : packageLists) {
        char languages[256] = {};
        size_t size = sizeof(languages) - 1;
        if (EFI_ERROR(strings->GetLanguages(strings, list, languages, &size)))
            continue;
        std::string_view rest{languages};
        while (!rest.empty()) {
            const size_t end = std::min(rest.find(';'), rest.size());
            char language[16] = {};
            if (end < sizeof(language)) {
                std::memcpy(language, rest.data(), end);
                SetFormString(*strings, list, FormVersionValue, language, version);
                SetFormString(*strings, list, FormDateValue, language, Firmware.running.date);
            }
            rest.remove_prefix(std::min(end + 1, rest.size()));
        }
    }
}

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
    if (flashed.empty())
        return builtIn;
    // The firmware's dispatcher starts the volume's drivers unchecked, so the volume's own signature must hold.
    if (!IsSoundVolume(flashed) || !FactsOfVolume(flashed) || !VolumeSignatureHolds(flashed)) {
        PrintDebugMessage("Board: the flashed volume of %d bytes is not a sound volume signed by this board's key; "
                          "starting from the built-in one\n",
                          static_cast<uint32_t>(flashed.size()));
        Flashed.Truncate(0);
        return builtIn;
    }
    PrintDebugMessage("Board: starting from the flashed volume of %d bytes\n", static_cast<uint32_t>(flashed.size()));
    return flashed;
}

} // namespace board
