#include "board/update/update_service.h"

#include "board/update/flash_store.h"
#include "board/update/volume_signature.h"
#include "common/byte_reader.h"
#include "common/debug.h"
#include "common/services.h"
#include "protocols/fw_update.h"

#include <cstring>

namespace board {
namespace {

struct Service {
    FW_UPDATE_PROTOCOL protocol;
    FW_UPDATE_INFO info;
    FirmwareFacts facts;
    uint32_t flags;
    uint32_t remaining;
    char error[96];
    FW_UPDATE_PROGRESS progress;
};
Service TheService;

uint64_t VolumeLength(const void* image)
{
    uint64_t length = 0;
    std::memcpy(&length, static_cast<const uint8_t*>(image) + 32, sizeof(length));
    return length;
}

void SetError(const char* text)
{
    std::memset(TheService.error, 0, sizeof(TheService.error));
    std::memcpy(TheService.error, text, std::min(std::strlen(text), sizeof(TheService.error) - 1));
}

const FirmwareFacts* RunningFacts()
{
    const auto* firmware = LocateProtocol<BOARD_FIRMWARE_PROTOCOL>();
    return firmware ? &firmware->running : nullptr;
}

uint32_t Check(const void* image, FW_UPDATE_PROGRESS progress, uint64_t)
{
    EFI_BLOCK_IO_PROTOCOL* store = FindFlashStore();
    if (const char* refusal = RefusalOf(image, TheService.facts, RunningFacts(), FlashStoreCapacity(store))) {
        PrintDebugMessage("Board: update image refused: %a\n", refusal);
        SetError(refusal);
        return 1;
    }
    if (progress)
        progress();
    TheService.remaining = FlashSteps(VolumeLength(image));
    return 0;
}

void Step(void*)
{
    if (TheService.remaining > 0)
        --TheService.remaining;
    if (TheService.progress)
        TheService.progress();
}

uint32_t Flash(const void* image, FW_UPDATE_PROGRESS progress, uint64_t mode)
{
    if (Check(image, nullptr, mode) != 0)
        return 1;
    const ByteSpan volume{static_cast<const uint8_t*>(image), static_cast<size_t>(VolumeLength(image))};
    TheService.progress = progress;
    const EFI_STATUS status = WriteFlashedVolume(FindFlashStore(), volume, Step, nullptr);
    TheService.progress = nullptr;
    PrintDebugMessage("Board: flashed %d bytes of %a %a%a: %r\n", static_cast<uint32_t>(volume.size()),
                      TheService.facts.model, TheService.facts.version1, TheService.facts.version2, status);
    if (EFI_ERROR(status)) {
        SetError("Writing the flash part failed!");
        return 2;
    }
    return 0;
}

} // namespace

const char* RefusalOf(const void* image, const FirmwareFacts& facts, const FirmwareFacts* running, uint64_t capacity)
{
    if (!image)
        return "No image was given.";
    if (capacity == 0)
        return "This board has no flash part to write.";
    const uint64_t length = VolumeLength(image);
    if (length < 72 || length > capacity)
        return "The image does not fit the flash part.";
    const ByteSpan volume{static_cast<const uint8_t*>(image), static_cast<size_t>(length)};
    if (!IsSoundVolume(volume))
        return "The image is damaged.";
    const auto described = FactsOfVolume(volume);
    if (!described || std::memcmp(&*described, &facts, sizeof(facts)) != 0)
        return "The image is not the one its update driver was made for.";
    if (running && std::strcmp(running->model, facts.model) != 0)
        return "The image is for another board.";
    // The driver that checks an image is signed, but it could lie beside any volume: the volume must be signed too.
    if (!VolumeSignatureHolds(volume))
        return "The image is not signed by this board's key.";
    return nullptr;
}

EFI_STATUS InstallUpdateService(const FirmwareFacts& facts)
{
    Service& service = TheService;
    service.facts = facts;
    service.info = {};
    service.info.ModelName = service.facts.model;
    service.info.VersionPart1 = service.facts.version1;
    service.info.VersionPart2 = service.facts.version2;
    service.info.ReleaseDate = service.facts.date;
    service.info.UpdateFlags = &service.flags;
    service.info.Remaining = &service.remaining;
    service.info.ErrorText = service.error;
    service.protocol.Revision = 1;
    service.protocol.Info = &service.info;
    service.protocol.Check = Check;
    service.protocol.Flash = Flash;
    SetError("Updating failed!");
    return InstallProtocolOnNewHandle(FW_UPDATE_PROTOCOL::Guid, &service.protocol);
}

} // namespace board
