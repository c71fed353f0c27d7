// Ethernet frames of either PPPoE stage, with their discovery tags.
#include "tests/fuzz/fuzz.h"
#include "update/net/pppoe_frame.h"

void FuzzOneInput(ByteSpan input)
{
    const auto frame = PPPOE_Check_Header(input);
    if (!frame)
        return;
    static constexpr uint8_t service[] = {'B', 'I', 'O', 'S'};
    ParseDiscoveryTags(frame->payload, service);
}
