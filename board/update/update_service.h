// The board's firmware update service: it describes one firmware image, checks that an image is that one and fits
// this board's flash part, and writes it there. The running firmware's update driver serves its own volume; the
// driver inside an image on a stick serves that image.
#pragma once

#include "board/update/firmware_facts.h"

namespace board {

// The facts of the volume the board started from, for update drivers to compare an image with.
struct BOARD_FIRMWARE_PROTOCOL {
    static constexpr EFI_GUID Guid = "B1F3C9D2-6A47-4E8B-9C05-7E2D4A1F8B63"_guid;

    FirmwareFacts running;
};

// Installs the service for the image these facts describe.
EFI_STATUS InstallUpdateService(const FirmwareFacts& facts);

// Why an image is refused; null when this service takes it.
const char* RefusalOf(const void* image, const FirmwareFacts& facts, const FirmwareFacts* running, uint64_t capacity);

} // namespace board
