#include "common/hardware.h"

namespace hardware {

uint8_t ReadPort8(uint16_t port)
{
    uint8_t value;
    asm volatile("inb %1, %0" : "=a"(value) : "Nd"(port));
    return value;
}

void WritePort8(uint16_t port, uint8_t value)
{
    asm volatile("outb %0, %1" : : "a"(value), "Nd"(port));
}

uint64_t ReadMsr(uint32_t index)
{
    uint32_t low;
    uint32_t high;
    asm volatile("rdmsr" : "=a"(low), "=d"(high) : "c"(index));
    return uint64_t{high} << 32 | low;
}

void WriteMsr(uint32_t index, uint64_t value)
{
    asm volatile("wrmsr" : : "c"(index), "a"(static_cast<uint32_t>(value)), "d"(static_cast<uint32_t>(value >> 32)));
}

CpuidResult Cpuid(uint32_t leaf, uint32_t subleaf)
{
    CpuidResult result;
    asm volatile("cpuid"
                 : "=a"(result.eax), "=b"(result.ebx), "=c"(result.ecx), "=d"(result.edx)
                 : "a"(leaf), "c"(subleaf));
    return result;
}

uint64_t ReadTimeStampCounter()
{
    return __builtin_ia32_rdtsc();
}

uint8_t ReadMemory8(uint64_t address)
{
    return *reinterpret_cast<volatile uint8_t*>(address);
}

uint32_t ReadMemory32(uint64_t address)
{
    return *reinterpret_cast<volatile uint32_t*>(address);
}

void WriteMemory8(uint64_t address, uint8_t value)
{
    *reinterpret_cast<volatile uint8_t*>(address) = value;
}

void WriteMemory32(uint64_t address, uint32_t value)
{
    *reinterpret_cast<volatile uint32_t*>(address) = value;
}

} // namespace hardware
