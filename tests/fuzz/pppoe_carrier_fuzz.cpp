// Frames that reach the PPPoE carrier from the wire, and packets that it wraps: unwrapped, answered and clamped.
#include "board/drivers/pppoe_carrier.h"
#include "tests/fuzz/fuzz.h"

#include <array>
#include <vector>

void FuzzOneInput(ByteSpan input)
{
    VelkPppoeData session{.Active = 1,
                          .ClientAddress = {0x52, 0x54, 0, 0, 0x64, 2},
                          .ServerAddress = {0x52, 0x54, 0, 0, 0x64, 1},
                          .SessionId = {0x12, 0x34}};
    std::vector<uint8_t> frame(input.begin(), input.end());
    board::UnwrapSessionFrame(session, frame);
    std::array<uint8_t, board::ArpFrameSize> reply;
    board::AnswerArpRequest(session, input.size() > 14 ? input.subspan(14) : ByteSpan{}, reply);
    std::vector<uint8_t> wrapped(board::EthernetHeaderSize + board::SessionHeaderSize + input.size());
    board::WrapIpPacket(session, input, wrapped);
}
