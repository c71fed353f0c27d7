// Writes status codes and debug texts to the debug port, which QEMU turns into debug.log.
#pragma once

#include <cstdint>

namespace board {

constexpr uint16_t DebugPort = 0xE9;

void StartStatusLog();

} // namespace board
