// The MD5 digest, which CHAP answers a challenge with. No library of the firmware build offers it.
#pragma once

#include "common/bytes.h"

#include <array>

using Md5Digest = std::array<uint8_t, 16>;

class Md5 {
public:
    void Add(ByteSpan bytes);
    Md5Digest Finish();

private:
    void MD5_Transform(const uint8_t* block);

    uint32_t state[4] = {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476};
    uint64_t length = 0;
    uint8_t buffer[64] = {};
};

Md5Digest MD5_Digest(ByteSpan bytes);

// The little-endian words of the message blocks and of the digest, in either direction.
void MD5_Copy_Words(uint32_t* words, const uint8_t* bytes, size_t count);
void MD5_Copy_Words(uint8_t* bytes, const uint32_t* words, size_t count);
