/*
 * Answers the board's port, MSR, CPUID, time stamp and memory accesses from one shared record that
 * a test fills beforehand and inspects afterwards. Memory and MSR writes can be read back, but a
 * port write only goes to the log or to a list of writes and never changes what a later read of
 * that port gives. The time stamp counter follows the simulated clock, which each port read moves
 * on.
 */
#include "tests/firmware/hardware.h"

#include "board/platform/status_log.h"
#include "tests/firmware/clock.h"
#include "tests/firmware/firmware.h"

using sim::TheHardware;

sim::Hardware& sim::TheHardware()
{
    return Lasting<Hardware>();
}

namespace hardware {
namespace {

constexpr uint8_t EmptyBus = 0xFF;

template <typename Map>
uint8_t ReadByte(const Map& map, typename Map::key_type address)
{
    const auto found = map.find(address);
    return found == map.end() ? EmptyBus : found->second;
}

void WriteMemory(uint64_t address, uint32_t value, size_t size)
{
    // Low byte first: 0x12345678 at address A stores 78 at A and 12 at A + 3.
    for (size_t i = 0; i < size; ++i)
        TheHardware().memory[address + i] = static_cast<uint8_t>(value >> 8 * i);
    // Runs once per write, after all its bytes are stored, so the hook sees the complete value.
    if (TheHardware().afterMemoryWrite)
        TheHardware().afterMemoryWrite(address);
}

} // namespace

uint8_t ReadPort8(uint16_t port)
{
    // Lets a loop that polls a port until a deadline reach that deadline.
    sim::AdvanceMicroseconds(1);
    return ReadByte(TheHardware().ports, port);
}

void WritePort8(uint16_t port, uint8_t value)
{
    if (port == board::DebugPort)
        TheHardware().log += static_cast<char>(value);
    else
        TheHardware().portWrites.emplace_back(port, value);
}

uint64_t ReadMsr(uint32_t index)
{
    return TheHardware().msrs[index];
}

void WriteMsr(uint32_t index, uint64_t value)
{
    TheHardware().msrs[index] = value;
}

CpuidResult Cpuid(uint32_t leaf, uint32_t)
{
    return TheHardware().cpuid[leaf];
}

uint64_t ReadTimeStampCounter()
{
    constexpr uint64_t ticksPerMicrosecond = 3000;
    return sim::Microseconds() * ticksPerMicrosecond;
}

uint8_t ReadMemory8(uint64_t address)
{
    return ReadByte(TheHardware().memory, address);
}

uint32_t ReadMemory32(uint64_t address)
{
    uint32_t value = 0;
    // Starts at the highest address, so the byte at the lowest one ends up as the low byte,
    // matching WriteMemory.
    for (size_t i = sizeof(value); i-- > 0;)
        value = value << 8 | ReadMemory8(address + i);
    return value;
}

void WriteMemory8(uint64_t address, uint8_t value)
{
    WriteMemory(address, value, sizeof(value));
}

void WriteMemory32(uint64_t address, uint32_t value)
{
    WriteMemory(address, value, sizeof(value));
}

} // namespace hardware
