// The driver's cache of setup variables, as a test fills it by hand where the model that fills it is not built.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace fixture {

// The working bytes of the cached variable of that name, resized to the size.
uint8_t* CachedBytes(std::u16string_view name, size_t size);

} // namespace fixture
