#include "tests/host/support/passwords.h"

#include "engine/security/passwords.h"

#include <cstring>

namespace fixture {

std::vector<uint8_t> EncodedPassword(std::u16string_view text)
{
    constexpr size_t FieldBytes = 40;
    // Room for the terminator behind a password of the whole length.
    std::vector<uint8_t> field(FieldBytes + 2);
    std::memcpy(field.data(), text.data(), text.size() * 2);
    EncodePasswordDefault(field.data(), FieldBytes);
    field.resize(FieldBytes);
    return field;
}

} // namespace fixture
