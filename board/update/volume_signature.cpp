#include "board/update/volume_signature.h"

#include "board/update/firmware_facts.h"
#include "common/sha256.h"

#include <array>

namespace board {

bool VolumeSignatureHolds(ByteSpan volume, const ImageKey& key)
{
    const ByteSpan signature = FindVolumeFileSection(volume, VolumeSignatureFile);
    if (signature.size() != ImageSignatureBytes)
        return false;
    const size_t at = static_cast<size_t>(signature.data() - volume.data());
    constexpr std::array<uint8_t, ImageSignatureBytes> room{};
    Sha256 hash;
    hash.Update(volume.first(at));
    hash.Update(room);
    hash.Update(volume.subspan(at + signature.size()));
    return SignatureHolds(hash.Finish(), signature, key);
}

} // namespace board
