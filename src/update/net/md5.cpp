#include "update/net/md5.h"

#include "common/pool.h"

#include <bit>

namespace {

constexpr uint32_t Sines[64] = {
    0xD76AA478, 0xE8C7B756, 0x242070DB, 0xC1BDCEEE, 0xF57C0FAF, 0x4787C62A, 0xA8304613, 0xFD469501,
    0x698098D8, 0x8B44F7AF, 0xFFFF5BB1, 0x895CD7BE, 0x6B901122, 0xFD987193, 0xA679438E, 0x49B40821,
    0xF61E2562, 0xC040B340, 0x265E5A51, 0xE9B6C7AA, 0xD62F105D, 0x02441453, 0xD8A1E681, 0xE7D3FBC8,
    0x21E1CDE6, 0xC33707D6, 0xF4D50D87, 0x455A14ED, 0xA9E3E905, 0xFCEFA3F8, 0x676F02D9, 0x8D2A4C8A,
    0xFFFA3942, 0x8771F681, 0x6D9D6122, 0xFDE5380C, 0xA4BEEA44, 0x4BDECFA9, 0xF6BB4B60, 0xBEBFBC70,
    0x289B7EC6, 0xEAA127FA, 0xD4EF3085, 0x04881D05, 0xD9D4D039, 0xE6DB99E5, 0x1FA27CF8, 0xC4AC5665,
    0xF4292244, 0x432AFF97, 0xAB9423A7, 0xFC93A039, 0x655B59C3, 0x8F0CCC92, 0xFFEFF47D, 0x85845DD1,
    0x6FA87E4F, 0xFE2CE6E0, 0xA3014314, 0x4E0811A1, 0xF7537E82, 0xBD3AF235, 0x2AD7D2BB, 0xEB86D391,
};

// The shift of each step, by round and by step within a group of four.
constexpr uint8_t Shifts[4][4] = {{7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}};

} // namespace

void MD5_Copy_Words(uint32_t* words, const uint8_t* bytes, size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        words[i] = static_cast<uint32_t>(bytes[i * 4]) | static_cast<uint32_t>(bytes[i * 4 + 1]) << 8 |
                   static_cast<uint32_t>(bytes[i * 4 + 2]) << 16 | static_cast<uint32_t>(bytes[i * 4 + 3]) << 24;
    }
}

void MD5_Copy_Words(uint8_t* bytes, const uint32_t* words, size_t count)
{
    for (size_t i = 0; i < count * 4; ++i)
        bytes[i] = static_cast<uint8_t>(words[i / 4] >> (8 * (i % 4)));
}

void Md5::MD5_Transform(const uint8_t* block)
{
    uint32_t words[16];
    MD5_Copy_Words(words, block, 16);
    uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
    for (unsigned step = 0; step < 64; ++step) {
        const unsigned round = step / 16;
        uint32_t mixed = 0;
        unsigned word = 0;
        switch (round) {
        case 0:
            mixed = (b & c) | (~b & d);
            word = step;
            break;
        case 1:
            mixed = (d & b) | (~d & c);
            word = (5 * step + 1) % 16;
            break;
        case 2:
            mixed = b ^ c ^ d;
            word = (3 * step + 5) % 16;
            break;
        default:
            mixed = c ^ (b | ~d);
            word = (7 * step) % 16;
            break;
        }
        const uint32_t next = b + std::rotl(a + mixed + Sines[step] + words[word], Shifts[round][step % 4]);
        a = d;
        d = c;
        c = b;
        b = next;
    }
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
    WipeMemory(words, sizeof(words));
}

void Md5::Add(ByteSpan bytes)
{
    for (const uint8_t byte : bytes) {
        buffer[length++ % 64] = byte;
        if (length % 64 == 0)
            MD5_Transform(buffer);
    }
}

Md5Digest Md5::Finish()
{
    const uint64_t bits = length * 8;
    Add(std::array<uint8_t, 1>{0x80});
    while (length % 64 != 56)
        Add(std::array<uint8_t, 1>{0});
    std::array<uint8_t, 8> size{};
    for (size_t i = 0; i < size.size(); ++i)
        size[i] = static_cast<uint8_t>(bits >> (8 * i));
    Add(size);
    Md5Digest digest{};
    MD5_Copy_Words(digest.data(), state, 4);
    WipeMemory(buffer, sizeof(buffer));
    return digest;
}

Md5Digest MD5_Digest(ByteSpan bytes)
{
    Md5 md5;
    md5.Add(bytes);
    return md5.Finish();
}
