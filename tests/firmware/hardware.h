// What lies behind common/hardware.h on the host. Anything that a test has not set reads as an empty bus or zero.
#pragma once

#include "common/hardware.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace sim {

struct Hardware {
    std::map<uint16_t, uint8_t> ports; // what a read gives
    std::vector<std::pair<uint16_t, uint8_t>> portWrites;
    std::map<uint32_t, uint64_t> msrs;
    std::map<uint32_t, hardware::CpuidResult> cpuid;
    std::map<uint64_t, uint8_t> memory;
    std::function<void(uint64_t address)> afterMemoryWrite; // for registers that select others
    std::string log;                                        // what the board wrote to its debug port
};

Hardware& TheHardware();

inline bool LogContains(std::string_view text)
{
    return TheHardware().log.find(text) != std::string::npos;
}

} // namespace sim
