// The engine's two passwords as the engine password variable keeps them, and the encoding that every typed password
// passes through before it is compared or stored.
#pragma once

#include "common/vector.h"

#include <cstdint>

// The engine password variable: two encoded password fields, then the quiet-boot byte.
struct [[gnu::packed]] ENGINE_PASSWORD_VARIABLE {
    char16_t user[20];
    char16_t administrator[20];
    uint8_t quietBoot;
};
static_assert(sizeof(ENGINE_PASSWORD_VARIABLE) == 81);

constexpr size_t PasswordFieldBytes = 40;
constexpr size_t PasswordCharacters = 20;

// A copy of the variable as the cache or NVRAM holds it; empty when neither has it. The copy is wiped when freed.
class PasswordVariableCopy {
public:
    PasswordVariableCopy() = default;
    PasswordVariableCopy(PasswordVariableCopy&&) = default;
    ~PasswordVariableCopy();

    Bytes bytes;
    // The layout, when the copy has exactly the variable's size.
    const ENGINE_PASSWORD_VARIABLE* Fields() const;
};

PasswordVariableCopy ReadPasswordVariable();

// Bit 0: a user password is set; bit 1: an administrator password. 0 when the variable does not have 81 bytes.
uint32_t GetPasswordState();

// The engine's encoding, in place, of `size` bytes of UCS-2 text: upper-cased, then replaced by a keyed digest of
// the text, so that the variable holds nothing from which the password can be read back. An empty text stays empty
// (all zero is "no password"); any other text gives a first character that is not zero.
void EncodePasswordDefault(void* buffer, size_t size);

// The input itself when the text is empty; else a new pool copy of `size` bytes on which the encoding hook has run,
// or null when there is no memory. A copy is the caller's to wipe and free.
char16_t* EncodePasswordCopy(const char16_t* text, size_t size);
// Wipes and frees what EncodePasswordCopy returned, unless it was the input.
void WipeEncodedCopy(char16_t* copy, const char16_t* text, size_t size);

// Upper-cases 'a' to 'z' in place, leaving every other character as it is.
void UpperCaseChars(char16_t* text, size_t characters);
