#include "update/net/net_random.h"

#include "common/services.h"

uint32_t NetRandomFromTime()
{
    EFI_TIME time{};
    RuntimeServices->GetTime(&time, nullptr);
    const uint32_t mixed = static_cast<uint32_t>(~time.Hour & 0xFF) << 24 | static_cast<uint32_t>(time.Day) << 16 |
                           static_cast<uint32_t>(time.Minute) << 8 | time.Second;
    return mixed ^ static_cast<uint32_t>(time.Year) << 7 ^ time.Nanosecond;
}
