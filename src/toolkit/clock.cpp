#include "toolkit/clock.h"

#include "common/hardware.h"
#include "common/services.h"

#include <bit>

namespace {

uint64_t Frequency = 0;

// Whole units plus the remainder scaled, both shifted so that the product stays below 2^44.
uint64_t Convert(uint64_t ticks, uint64_t unitsPerSecond)
{
    const uint64_t f = GetTscFrequency();
    if (f == 0)
        return 0;
    const uint64_t q = ticks / f;
    const uint64_t r = ticks % f;
    const int highest = r == 0 ? -1 : 63 - std::countl_zero(r);
    const int shift = std::max(0, highest - 33 + (unitsPerSecond > 1000 ? 10 : 0));
    return q * unitsPerSecond + ((r >> shift) * unitsPerSecond) / std::max<uint64_t>(1, f >> shift);
}

} // namespace

uint64_t GetTscFrequency()
{
    if (Frequency == 0 && BootServices) {
        const uint64_t before = hardware::ReadTimeStampCounter();
        BootServices->Stall(1000);
        Frequency = (hardware::ReadTimeStampCounter() - before) * 1000;
    }
    return Frequency;
}

uint64_t ConvertTscToMilliseconds(uint64_t ticks)
{
    return Convert(ticks, 1000);
}

uint64_t ConvertTscToNanoseconds(uint64_t ticks)
{
    return Convert(ticks, 1'000'000'000);
}

uint64_t ToolkitMilliseconds()
{
    return ConvertTscToMilliseconds(hardware::ReadTimeStampCounter());
}
