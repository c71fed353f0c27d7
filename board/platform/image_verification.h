// The platform's check of an image that a driver hands to LoadImage from memory, such as the update driver inside a
// firmware image on a stick: it must end in the board's mark and an RSA signature, by the key of this build, of all
// that precedes the signature. Images loaded from a device path (boot targets, the shell) are left to the firmware.
#pragma once

#include "common/bytes.h"
#include "common/sha256.h"

#include <cstdint>

namespace board {

constexpr size_t ImageSignatureBytes = 256;

// The image without its mark and signature when the signature holds; an empty span otherwise.
ByteSpan VerifiedImage(ByteSpan signedImage);

// The same check for a key given as its modulus, Montgomery constant and inverse, least significant word first.
ByteSpan VerifiedImage(ByteSpan signedImage, const uint32_t* modulus, const uint32_t* montgomery, uint32_t inverse);

// The public half of an RSA key: its modulus, Montgomery constant and inverse, least significant word first.
struct ImageKey {
    const uint32_t* modulus;
    const uint32_t* montgomery;
    uint32_t inverse;
};

// The key of this build.
ImageKey BoardImageKey();

// Whether a PKCS #1 v1.5 signature of ImageSignatureBytes, by the key, holds for the SHA-256 digest.
bool SignatureHolds(const Sha256Digest& digest, ByteSpan signature, const ImageKey& key);

// Puts the check in front of the firmware's LoadImage.
void InstallImageVerification();

} // namespace board
