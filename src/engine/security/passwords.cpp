#include "engine/security/passwords.h"

#include "common/pool.h"
#include "common/sha256.h"
#include "common/text.h"
#include "engine/hooks.h"
#include "engine/variables/variable_cache.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace {

constexpr size_t PasswordVariableSize = sizeof(ENGINE_PASSWORD_VARIABLE);
constexpr std::string_view DigestKey = PASSWORD_DIGEST_KEY;

bool IsSet(const char16_t (&field)[PasswordCharacters])
{
    return std::any_of(std::begin(field), std::end(field), [](char16_t c) { return c != 0; });
}

} // namespace

PasswordVariableCopy::~PasswordVariableCopy()
{
    WipeMemory(bytes.data(), bytes.size());
}

const ENGINE_PASSWORD_VARIABLE* PasswordVariableCopy::Fields() const
{
    return bytes.size() == PasswordVariableSize ? reinterpret_cast<const ENGINE_PASSWORD_VARIABLE*>(bytes.data())
                                                : nullptr;
}

// The cache holds the working value, which is what setup has just changed; NVRAM only stands in when the cache
// has no entry of the right size.
PasswordVariableCopy ReadPasswordVariable()
{
    PasswordVariableCopy copy;
    if (VariableCount() <= PasswordVariable)
        return copy;
    copy.bytes = CopyCachedVariable(PasswordVariable);
    if (copy.bytes.size() != PasswordVariableSize) {
        WipeMemory(copy.bytes.data(), copy.bytes.size());
        copy.bytes = ReadVariableById(PasswordVariable);
    }
    return copy;
}

uint32_t GetPasswordState()
{
    const PasswordVariableCopy copy = ReadPasswordVariable();
    const ENGINE_PASSWORD_VARIABLE* fields = copy.Fields();
    if (!fields)
        return 0;
    return (IsSet(fields->user) ? 1u : 0u) | (IsSet(fields->administrator) ? 2u : 0u);
}

void UpperCaseChars(char16_t* text, size_t characters)
{
    for (size_t i = 0; i < characters; i++)
        text[i] = ToUpper(text[i]);
}

void EncodePasswordDefault(void* buffer, size_t size)
{
    auto* text = static_cast<char16_t*>(buffer);
    const size_t characters = size / 2;
    if (!text || characters == 0 || text[0] == 0)
        return;
    UpperCaseChars(text, characters);
    const size_t length = std::find(text, text + characters, u'\0') - text;
    Sha256 seedHash;
    seedHash.Update({reinterpret_cast<const uint8_t*>(DigestKey.data()), DigestKey.size()});
    seedHash.Update({reinterpret_cast<const uint8_t*>(text), length * 2});
    Sha256Digest seed = seedHash.Finish();
    // The field is filled with the digests of the seed and each block's number.
    auto* out = static_cast<uint8_t*>(buffer);
    const size_t fieldBytes = characters * 2;
    for (size_t offset = 0, block = 0; offset < fieldBytes; offset += 32, block++) {
        Sha256 hash;
        hash.Update(seed);
        const uint8_t number[4] = {uint8_t(block), uint8_t(block >> 8), uint8_t(block >> 16), uint8_t(block >> 24)};
        hash.Update(number);
        Sha256Digest digest = hash.Finish();
        std::memcpy(out + offset, digest.data(), std::min<size_t>(32, fieldBytes - offset));
        WipeMemory(digest.data(), digest.size());
    }
    WipeMemory(seed.data(), seed.size());
    // A first character of 0 would read as "no password".
    if (text[0] == 0)
        text[0] = 1;
}

char16_t* EncodePasswordCopy(const char16_t* text, size_t size)
{
    if (!text || text[0] == 0)
        return const_cast<char16_t*>(text);
    auto* copy = static_cast<char16_t*>(AllocCopiedPool(text, size));
    if (copy)
        RunHookWithArgs(HOOK_ENCODE_PASSWORD, EncodePasswordDefault, static_cast<void*>(copy), size);
    return copy;
}

void WipeEncodedCopy(char16_t* copy, const char16_t* text, size_t size)
{
    if (!copy || copy == text)
        return;
    WipeMemory(copy, size);
    FreePoolBuffer(copy);
}
