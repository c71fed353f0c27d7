// UpdateDxe.efi: the update driver of one firmware image. The running firmware's volume carries one for itself, and
// every image on a stick carries its own, which the update utility starts to check and flash that image.
#include "board/update/update_service.h"
#include "runtime/entry.h"

#include <string_view>

EFI_STATUS ImageMain(EFI_HANDLE, EFI_SYSTEM_TABLE*)
{
    constexpr std::string_view facts = FIRMWARE_FACTS;
    const auto parsed = board::ParseFirmwareFacts({reinterpret_cast<const uint8_t*>(facts.data()), facts.size()});
    if (!parsed)
        return EFI_LOAD_ERROR;
    return board::InstallUpdateService(*parsed);
}
