// Carries IPv4 in the frames of an open PPPoE session, under the firmware's IP stack. It sits between the managed
// network and each network card: while the session record says the session is active, an outgoing IPv4 frame
// leaves as a session frame to the server, a session frame of IPv4 from the server arrives as an Ethernet frame, and
// ARP is answered here with the server's address, since the link has no neighbours. TCP's segment size is clamped
// so that every packet fits the session's 1492 bytes; a longer packet is dropped.
#pragma once

#include "common/bytes.h"
#include "protocols/network_client.h"

namespace board {

// Wraps the cards there are and those that come.
void InstallPppoeCarrier();

// The frame work, on whole Ethernet frames.
constexpr size_t EthernetHeaderSize = 14;
constexpr size_t SessionHeaderSize = 8; // PPPoE's six bytes and PPP's protocol
constexpr size_t SessionMtu = 1492;
constexpr size_t ArpFrameSize = 60;

// The session frame for an IPv4 packet, written to `frame` (room for SessionHeaderSize + the packet); its size,
// or 0 when the packet is too long for the session.
size_t WrapIpPacket(const VelkPppoeData& session, ByteSpan packet, WritableByteSpan frame);
// Turns a session frame of IPv4 from the server into an Ethernet frame in place; its new size, or 0 when the frame
// is no such thing, and is left as it was.
size_t UnwrapSessionFrame(const VelkPppoeData& session, WritableByteSpan frame);
// The reply to an ARP request (the ARP packet without its Ethernet header) that names the server for the address
// asked; 0 for anything that is not a request for another station.
size_t AnswerArpRequest(const VelkPppoeData& session, ByteSpan request, std::span<uint8_t, ArpFrameSize> reply);
// Lowers the MSS option of a TCP SYN in an IPv4 packet to what fits the session, and mends the checksum.
void ClampSegmentSize(WritableByteSpan packet);

} // namespace board
