// All direct access to the processor and the chipset. The image's runtime implements it; the simulated firmware
// replaces it.
#pragma once

#include <cstdint>

namespace hardware {

struct CpuidResult {
    uint32_t eax;
    uint32_t ebx;
    uint32_t ecx;
    uint32_t edx;
};

uint8_t ReadPort8(uint16_t port);
void WritePort8(uint16_t port, uint8_t value);
uint64_t ReadMsr(uint32_t index);
void WriteMsr(uint32_t index, uint64_t value);
CpuidResult Cpuid(uint32_t leaf, uint32_t subleaf = 0);
uint64_t ReadTimeStampCounter();

// Registers and memory at fixed physical addresses.
uint8_t ReadMemory8(uint64_t address);
uint32_t ReadMemory32(uint64_t address);
void WriteMemory8(uint64_t address, uint8_t value);
void WriteMemory32(uint64_t address, uint32_t value);

} // namespace hardware
