// What a firmware image says of itself: the board model it is for, its version in the update utility's two parts
// and in the setup's long form, and its date. The facts lie in a file of the image's volume, so that the running
// firmware and an image on a stick are described the same way.
#pragma once

#include "common/bytes.h"
#include "uefi/base.h"

#include <optional>

namespace board {

// Parsed from one line of a file of the volume: "model|10|00|01/01/2026|1.14.1030.2026".
struct FirmwareFacts {
    char model[32];
    char version1[3];
    char version2[3];
    char date[11];
    char versionLine[16];
};

std::optional<FirmwareFacts> ParseFirmwareFacts(ByteSpan text);

// The data of the first section of the named file in one firmware volume, or an empty span. Every size is checked
// against the volume, which may come from anywhere.
ByteSpan FindVolumeFileSection(ByteSpan volume, const EFI_GUID& file);

// The facts of a volume, when it carries them.
std::optional<FirmwareFacts> FactsOfVolume(ByteSpan volume);

// A volume whose header is sound: signature, lengths and header checksum.
bool IsSoundVolume(ByteSpan volume);

} // namespace board
