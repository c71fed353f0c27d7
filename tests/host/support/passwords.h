// Passwords as the setup stores them, for a test to seed or to compare with.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace fixture {

// The 40-byte field of a password of up to 20 characters, encoded as the setup's defaults are.
std::vector<uint8_t> EncodedPassword(std::u16string_view text);

} // namespace fixture
