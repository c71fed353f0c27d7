// The signature of a release's firmware volume. The build packs a file into the volume that holds an RSA signature,
// by the build's key, of the whole volume read with the signature's own bytes as zeros; so no file, byte of free
// space or header field can change without the signature failing. The update service flashes only a volume whose
// signature holds, and the board starts from a flashed volume only when it still holds.
#pragma once

#include "board/platform/image_verification.h"
#include "common/bytes.h"
#include "uefi/base.h"

namespace board {

constexpr EFI_GUID VolumeSignatureFile = "3F6B9E21-7C4D-4A8E-B512-9D0E6C8A4F17"_guid;

// Whether the volume carries a signature by the key that holds for it.
bool VolumeSignatureHolds(ByteSpan volume, const ImageKey& key = BoardImageKey());

} // namespace board
