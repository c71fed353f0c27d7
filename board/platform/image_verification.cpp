#include "board/platform/image_verification.h"

#include "board/platform/wrapped_service.h"
#include "common/debug.h"
#include "common/services.h"
#include "common/sha256.h"
#include "generated/image_key.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace board {
namespace {

constexpr size_t Limbs = ImageSignatureBytes / 4;
constexpr char Mark[8] = {'V', 'E', 'L', 'K', 'S', 'I', 'G', '1'};
// The DER prefix of a SHA-256 digest in a PKCS #1 v1.5 signature.
constexpr uint8_t DigestPrefix[] = {0x30, 0x31, 0x30, 0x0D, 0x06, 0x09, 0x60, 0x86, 0x48, 0x01,
                                    0x65, 0x03, 0x04, 0x02, 0x01, 0x05, 0x00, 0x04, 0x20};

using Number = std::array<uint32_t, Limbs>;

using Key = ImageKey;

bool AtLeast(const uint32_t* value, size_t count, const uint32_t* modulus)
{
    for (size_t i = count; i-- > 0;)
        if (value[i] != modulus[i])
            return value[i] > modulus[i];
    return true;
}

// a * b / 2^2048 mod n, word by word.
Number Multiply(const Number& a, const Number& b, const Key& key)
{
    std::array<uint32_t, Limbs + 2> t{};
    for (size_t i = 0; i < Limbs; ++i) {
        uint64_t carry = 0;
        for (size_t j = 0; j < Limbs; ++j) {
            const uint64_t sum = t[j] + uint64_t{a[j]} * b[i] + carry;
            t[j] = static_cast<uint32_t>(sum);
            carry = sum >> 32;
        }
        uint64_t sum = t[Limbs] + carry;
        t[Limbs] = static_cast<uint32_t>(sum);
        t[Limbs + 1] = static_cast<uint32_t>(sum >> 32);
        const uint32_t m = t[0] * key.inverse;
        carry = (t[0] + uint64_t{m} * key.modulus[0]) >> 32;
        for (size_t j = 1; j < Limbs; ++j) {
            sum = t[j] + uint64_t{m} * key.modulus[j] + carry;
            t[j - 1] = static_cast<uint32_t>(sum);
            carry = sum >> 32;
        }
        sum = t[Limbs] + carry;
        t[Limbs - 1] = static_cast<uint32_t>(sum);
        t[Limbs] = t[Limbs + 1] + static_cast<uint32_t>(sum >> 32);
    }
    Number result;
    std::copy_n(t.begin(), Limbs, result.begin());
    if (t[Limbs] != 0 || AtLeast(result.data(), Limbs, key.modulus)) {
        uint64_t borrow = 0;
        for (size_t i = 0; i < Limbs; ++i) {
            const uint64_t difference = uint64_t{result[i]} - key.modulus[i] - borrow;
            result[i] = static_cast<uint32_t>(difference);
            borrow = (difference >> 32) & 1;
        }
    }
    return result;
}

// The signature raised to 65537 mod n.
Number Open(const Number& signature, const Key& key)
{
    Number squareFactor;
    std::copy_n(key.montgomery, Limbs, squareFactor.begin());
    const Number base = Multiply(signature, squareFactor, key);
    Number power = base;
    for (int i = 0; i < 16; ++i)
        power = Multiply(power, power, key);
    power = Multiply(power, base, key);
    Number one{};
    one[0] = 1;
    return Multiply(power, one, key);
}

bool Holds(const Sha256Digest& digest, ByteSpan signatureBytes, const Key& key)
{
    if (signatureBytes.size() != ImageSignatureBytes)
        return false;
    // The signature is a big-endian number below the modulus.
    Number signature{};
    const uint8_t* bytes = signatureBytes.data();
    for (size_t i = 0; i < ImageSignatureBytes; ++i)
        signature[(ImageSignatureBytes - 1 - i) / 4] |= uint32_t{bytes[i]} << (8 * ((ImageSignatureBytes - 1 - i) % 4));
    if (AtLeast(signature.data(), Limbs, key.modulus))
        return false;
    const Number opened = Open(signature, key);
    std::array<uint8_t, ImageSignatureBytes> message{};
    for (size_t i = 0; i < ImageSignatureBytes; ++i)
        message[ImageSignatureBytes - 1 - i] = static_cast<uint8_t>(opened[i / 4] >> (8 * (i % 4)));
    std::array<uint8_t, ImageSignatureBytes> expected{};
    const size_t tail = sizeof(DigestPrefix) + digest.size();
    expected[1] = 0x01;
    std::fill(expected.begin() + 2, expected.end() - tail - 1, 0xFF);
    std::copy(std::begin(DigestPrefix), std::end(DigestPrefix), expected.end() - tail);
    std::copy(digest.begin(), digest.end(), expected.end() - digest.size());
    return message == expected;
}

ByteSpan Verify(ByteSpan signedImage, const Key& key)
{
    if (signedImage.size() <= sizeof(Mark) + ImageSignatureBytes)
        return {};
    const size_t signedLength = signedImage.size() - ImageSignatureBytes;
    const ByteSpan image = signedImage.first(signedLength - sizeof(Mark));
    if (std::memcmp(signedImage.data() + image.size(), Mark, sizeof(Mark)) != 0)
        return {};
    const Sha256Digest digest = ComputeSha256(signedImage.first(signedLength));
    return Holds(digest, signedImage.subspan(signedLength), key) ? image : ByteSpan{};
}

using LoadImageFunction = EFI_STATUS(bool, EFI_HANDLE, const EFI_DEVICE_PATH_PROTOCOL*, const void*, size_t,
                                     EFI_HANDLE*);
LoadImageFunction* FirmwareLoadImage;

EFI_STATUS LoadVerifiedImage(bool policy, EFI_HANDLE parent, const EFI_DEVICE_PATH_PROTOCOL* path, const void* source,
                             size_t size, EFI_HANDLE* image)
{
    if (!source)
        return FirmwareLoadImage(policy, parent, path, source, size, image);
    const ByteSpan verified = VerifiedImage({static_cast<const uint8_t*>(source), size});
    if (verified.empty()) {
        PrintDebugMessage("Board: an image of %d bytes from memory is not signed by this board's key\n",
                          static_cast<uint32_t>(size));
        return EFI_SECURITY_VIOLATION;
    }
    return FirmwareLoadImage(policy, parent, path, verified.data(), verified.size(), image);
}

} // namespace

ByteSpan VerifiedImage(ByteSpan signedImage, const uint32_t* modulus, const uint32_t* montgomery, uint32_t inverse)
{
    return Verify(signedImage, Key{modulus, montgomery, inverse});
}

ByteSpan VerifiedImage(ByteSpan signedImage)
{
    return Verify(signedImage, BoardImageKey());
}

ImageKey BoardImageKey()
{
    return {ImageKeyModulus, ImageKeyMontgomery, ImageKeyInverse};
}

bool SignatureHolds(const Sha256Digest& digest, ByteSpan signature, const ImageKey& key)
{
    return Holds(digest, signature, key);
}

void InstallImageVerification()
{
    FirmwareLoadImage = WrapService(BootServices->LoadImage, LoadVerifiedImage);
}

} // namespace board
