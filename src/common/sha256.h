// SHA-256, for the digests that the engine keeps in place of secrets.
#pragma once

#include "common/bytes.h"

#include <array>
#include <cstdint>

using Sha256Digest = std::array<uint8_t, 32>;

class Sha256 {
public:
    Sha256();
    void Update(ByteSpan data);
    Sha256Digest Finish();

private:
    void Compress(const uint8_t* block);

    std::array<uint32_t, 8> state_;
    std::array<uint8_t, 64> block_{};
    size_t used_ = 0;
    uint64_t length_ = 0;
};

Sha256Digest ComputeSha256(ByteSpan data);
