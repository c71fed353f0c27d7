// IPv4 in PPPoE session frames, between a card and the managed network above it.
#include "board/drivers/pppoe_carrier.h"
#include "common/services.h"
#include "tests/firmware/machine.h"
#include "tests/host/support/test.h"
#include "uefi/simple_network.h"

#include <cstring>
#include <deque>
#include <optional>
#include <vector>

namespace {

using Frame = std::vector<uint8_t>;

constexpr uint8_t ClientMac[6] = {0x52, 0x54, 0, 0, 0x64, 2};
constexpr uint8_t ServerMac[6] = {0x52, 0x54, 0, 0, 0x64, 1};
// Neither end of the session uses this address; a session frame from it must be left alone.
constexpr uint8_t OtherMac[6] = {2, 0, 0, 0, 0, 9};
constexpr uint8_t ClientIp[4] = {10, 0, 0, 2};
constexpr uint8_t ServerIp[4] = {10, 0, 0, 1};

// A card that keeps what it is given until GetStatus, as a card that maps the caller's buffer does.
struct Card {
    // The carrier takes over this table once it is installed: the tests call through the same
    // structure and expect wrapped frames, which the plain functions set in Install do not make.
    EFI_SIMPLE_NETWORK_PROTOCOL protocol{};
    std::vector<Frame> sent;
    // Addresses of buffers not yet given back, oldest first. They are only compared and returned,
    // while the frame's bytes are copied into sent at once.
    std::deque<void*> withCard;
    std::deque<Frame> arriving;
};
// Global because the protocol's functions are lambdas without captures, turned into plain function
// pointers, and have no other way to reach the card's queues.
Card TheCard;

// Starts the board, fills the function table, then publishes it. The table must be complete before
// the protocol is installed, since the carrier acts on what it finds there.
void Install()
{
    sim::StartBoard();
    TheCard.protocol.GetStatus = [](EFI_SIMPLE_NETWORK_PROTOCOL*, uint32_t* interrupts, void** buffer) {
        if (interrupts)
            *interrupts = 0;
        // A caller that passes no buffer pointer takes nothing from the queue, so asking for the
        // interrupts alone loses no transmitted buffer.
        if (buffer) {
            *buffer = TheCard.withCard.empty() ? nullptr : TheCard.withCard.front();
            if (!TheCard.withCard.empty())
                TheCard.withCard.pop_front();
        }
        return EFI_SUCCESS;
    };
    TheCard.protocol.Transmit = [](EFI_SIMPLE_NETWORK_PROTOCOL*, size_t headerSize, size_t size, void* buffer,
                                   EFI_MAC_ADDRESS* source, EFI_MAC_ADDRESS* destination, uint16_t* protocol) {
        Frame frame(static_cast<uint8_t*>(buffer), static_cast<uint8_t*>(buffer) + size);
        // A header size of zero means that the frame comes with its header in place. Otherwise the
        // header is built here from the arguments, with the type's high byte first: 0x0800 becomes
        // 08 00.
        if (headerSize != 0) {
            std::memcpy(frame.data(), destination->Addr, 6);
            std::memcpy(frame.data() + 6, source ? source->Addr : ClientMac, 6);
            frame[12] = static_cast<uint8_t>(*protocol >> 8);
            frame[13] = static_cast<uint8_t>(*protocol);
        }
        TheCard.sent.push_back(frame);
        TheCard.withCard.push_back(buffer);
        return EFI_SUCCESS;
    };
    TheCard.protocol.Receive = [](EFI_SIMPLE_NETWORK_PROTOCOL*, size_t* headerSize, size_t* size, void* buffer,
                                  EFI_MAC_ADDRESS*, EFI_MAC_ADDRESS*, uint16_t* protocol) {
        // An empty queue gives EFI_NOT_READY, which the Receive helper turns into an empty
        // optional.
        if (TheCard.arriving.empty())
            return EFI_NOT_READY;
        const Frame frame = TheCard.arriving.front();
        // A buffer that is too small ends the test instead of returning an error, so whoever calls
        // the card must leave room for the whole frame.
        REQUIRE(*size >= frame.size());
        TheCard.arriving.pop_front();
        std::memcpy(buffer, frame.data(), frame.size());
        *size = frame.size();
        if (headerSize)
            *headerSize = 14;
        if (protocol)
            *protocol = static_cast<uint16_t>(frame[12] << 8 | frame[13]);
        return EFI_SUCCESS;
    };
    // The card comes after the carrier, as it does when the board connects its devices.
    REQUIRE(InstallProtocolOnNewHandle(EFI_SIMPLE_NETWORK_PROTOCOL::Guid, &TheCard.protocol) == EFI_SUCCESS);
}

// The installed interface is this static record itself, so a test that changes a field through the
// returned reference changes what the carrier reads. Each call sets the fields back to an active
// session with id 0x1234.
VelkPppoeData& OpenSession()
{
    static VelkPppoeData record{};
    record.Active = 1;
    std::memcpy(record.ClientAddress, ClientMac, 6);
    std::memcpy(record.ServerAddress, ServerMac, 6);
    record.EtherType = 0x8864;
    record.VerType = 0x11;
    record.SessionId[0] = 0x12;
    record.SessionId[1] = 0x34;
    record.Protocol = 0x0021;
    // A second call finds the protocol there and only refreshes the record, so there is never a
    // second handle with a session.
    if (!LocateProtocol<VelkPppoeData>())
        REQUIRE(InstallProtocolOnNewHandle(VelkPppoeData::Guid, &record) == EFI_SUCCESS);
    return record;
}

// Adds big-endian 16-bit words and folds the carries back in: 0x1FFFE becomes 0xFFFE + 1 = 0xFFFF.
// An odd last byte counts as the high half of a word. The sum argument chains two ranges, which
// works only if the first has an even length, as the 12-byte pseudo header has.
uint16_t OnesComplementSum(const uint8_t* data, size_t size, uint32_t sum = 0)
{
    for (size_t i = 0; i + 1 < size; i += 2)
        sum += static_cast<uint32_t>(data[i] << 8 | data[i + 1]);
    if (size % 2)
        sum += static_cast<uint32_t>(data[size - 1] << 8);
    while (sum >> 16)
        sum = (sum & 0xFFFF) + (sum >> 16);
    return static_cast<uint16_t>(sum);
}

// An IPv4 packet of TCP from the client; a SYN carries the MSS option.
Frame TcpPacket(bool syn, uint16_t mss, size_t payload = 0)
{
    // A SYN has 20 bytes of TCP header and 4 of option. With the 20 bytes of IP header, a SYN
    // without payload makes a packet of 44 bytes.
    const size_t tcpSize = (syn ? 24 : 20) + payload;
    Frame packet(20 + tcpSize, 0);
    packet[0] = 0x45;
    packet[2] = static_cast<uint8_t>(packet.size() >> 8);
    packet[3] = static_cast<uint8_t>(packet.size());
    packet[8] = 64;
    packet[9] = 6;
    std::memcpy(&packet[12], ClientIp, 4);
    std::memcpy(&packet[16], ServerIp, 4);
    uint8_t* tcp = &packet[20];
    tcp[1] = 80;
    // The header length is counted in 32-bit words in the upper four bits: 6 for the 24 bytes of a
    // SYN, 5 for a plain header of 20.
    tcp[12] = static_cast<uint8_t>((syn ? 6 : 5) << 4);
    tcp[13] = syn ? 0x02 : 0x10;
    if (syn) {
        // Option kind 2 of length 4 is the maximum segment size, with its value in the two bytes
        // after it.
        tcp[20] = 2;
        tcp[21] = 4;
        tcp[22] = static_cast<uint8_t>(mss >> 8);
        tcp[23] = static_cast<uint8_t>(mss);
    }
    uint8_t pseudo[12] = {};
    std::memcpy(pseudo, ClientIp, 4);
    std::memcpy(pseudo + 4, ServerIp, 4);
    pseudo[9] = 6;
    pseudo[10] = static_cast<uint8_t>(tcpSize >> 8);
    pseudo[11] = static_cast<uint8_t>(tcpSize);
    // The checksum field is still zero while the sum is taken. Storing the complement afterwards
    // makes the sum over the finished segment 0xFFFF, which is what TcpChecksumHolds looks for.
    const uint16_t sum = OnesComplementSum(tcp, tcpSize, OnesComplementSum(pseudo, 12));
    tcp[16] = static_cast<uint8_t>(~sum >> 8);
    tcp[17] = static_cast<uint8_t>(~sum);
    return packet;
}

// Takes the whole IP packet, whose header must be 20 bytes long. Both addresses are copied at once
// from offset 12, where they stand side by side.
bool TcpChecksumHolds(const uint8_t* packet, size_t size)
{
    uint8_t pseudo[12] = {};
    std::memcpy(pseudo, packet + 12, 8);
    pseudo[9] = 6;
    pseudo[10] = static_cast<uint8_t>((size - 20) >> 8);
    pseudo[11] = static_cast<uint8_t>(size - 20);
    return OnesComplementSum(packet + 20, size - 20, OnesComplementSum(pseudo, 12)) == 0xFFFF;
}

// What the managed network hands the card: a buffer with room for the header, which the card writes.
struct Sent {
    // Kept with the status because the tests compare its address with what GetStatus gives back.
    // Returning the structure does not move the vector's storage.
    Frame buffer;
    EFI_STATUS status;
};

Sent Send(uint16_t type, const Frame& payload)
{
    Sent sent{Frame(14 + payload.size(), 0), EFI_SUCCESS};
    std::copy(payload.begin(), payload.end(), sent.buffer.begin() + 14);
    EFI_MAC_ADDRESS destination{}, source{};
    std::memcpy(destination.Addr, ServerMac, 6);
    std::memcpy(source.Addr, ClientMac, 6);
    sent.status = TheCard.protocol.Transmit(&TheCard.protocol, 14, sent.buffer.size(), sent.buffer.data(), &source,
                                            &destination, &type);
    return sent;
}

// Asks for one finished buffer; null means that none is waiting.
void* Reclaim()
{
    void* buffer = nullptr;
    uint32_t interrupts = 0;
    REQUIRE(TheCard.protocol.GetStatus(&TheCard.protocol, &interrupts, &buffer) == EFI_SUCCESS);
    return buffer;
}

// Any error counts as no frame, so a test can ask whether something arrived without stopping when
// nothing did.
std::optional<Frame> Receive()
{
    uint8_t buffer[1600];
    size_t size = sizeof(buffer), headerSize = 0;
    uint16_t protocol = 0;
    if (EFI_ERROR(TheCard.protocol.Receive(&TheCard.protocol, &headerSize, &size, buffer, nullptr, nullptr, &protocol)))
        return std::nullopt;
    CHECK(headerSize == 14);
    // The type that is reported has to match the one in the buffer, so unwrapping must change both
    // from 0x8864 to 0x0800.
    CHECK(protocol == (buffer[12] << 8 | buffer[13]));
    return Frame(buffer, buffer + size);
}

// A request of 28 bytes for Ethernet and IPv4, without the Ethernet header. The target's hardware
// address is zero, as it is what the request asks for.
Frame ArpRequest(const uint8_t* senderIp, const uint8_t* targetIp)
{
    Frame arp = {0, 1, 8, 0, 6, 4, 0, 1};
    arp.insert(arp.end(), ClientMac, ClientMac + 6);
    arp.insert(arp.end(), senderIp, senderIp + 4);
    arp.insert(arp.end(), 6, 0);
    arp.insert(arp.end(), targetIp, targetIp + 4);
    return arp;
}

// The length field covers the two bytes of PPP protocol and the packet, but not the padding behind
// them. The packet starts at offset 22: 14 bytes of Ethernet, 6 of PPPoE and 2 of protocol.
Frame SessionFrame(const uint8_t* source, uint16_t sessionId, uint16_t protocol, const Frame& packet,
                   size_t padding = 0)
{
    Frame frame(ClientMac, ClientMac + 6);
    frame.insert(frame.end(), source, source + 6);
    const size_t length = packet.size() + 2;
    frame.insert(frame.end(),
                 {0x88, 0x64, 0x11, 0, static_cast<uint8_t>(sessionId >> 8), static_cast<uint8_t>(sessionId),
                  static_cast<uint8_t>(length >> 8), static_cast<uint8_t>(length), static_cast<uint8_t>(protocol >> 8),
                  static_cast<uint8_t>(protocol)});
    frame.insert(frame.end(), packet.begin(), packet.end());
    frame.insert(frame.end(), padding, 0xEE);
    return frame;
}

} // namespace

TEST_CASE("without an active session every frame passes as it is")
{
    Install();
    const Frame packet = TcpPacket(true, 1460);
    // No session record exists yet, so the SYN must leave with its MSS still at 1460.
    Sent sent = Send(0x0800, packet);
    REQUIRE(TheCard.sent.size() == 1);
    CHECK(Frame(TheCard.sent[0].begin() + 14, TheCard.sent[0].end()) == packet);
    CHECK(Reclaim() == sent.buffer.data());
    Send(0x0806, ArpRequest(ClientIp, ServerIp));
    CHECK(TheCard.sent.size() == 2);

    // Now the record exists but is not active, which has to count the same as no record: the
    // session frame arrives with its PPPoE header.
    OpenSession().Active = 0;
    const Frame arriving = SessionFrame(ServerMac, 0x1234, 0x0021, packet);
    TheCard.arriving.push_back(arriving);
    CHECK(Receive() == arriving);
}

TEST_CASE("an IPv4 packet leaves in a session frame, and its buffer comes back as the caller's")
{
    Install();
    OpenSession();
    for (const bool syn : {true, false}) {
        CAPTURE(syn);
        TheCard.sent.clear();
        // The second packet is the largest that fits: 20 + 20 + 1452 = 1492 bytes, which makes a
        // frame of 1514 with the 22 bytes of headers.
        const Frame packet = TcpPacket(syn, 1460, syn ? 0 : 1452);
        Sent sent = Send(0x0800, packet);
        REQUIRE(sent.status == EFI_SUCCESS);
        REQUIRE(TheCard.sent.size() == 1);
        const Frame& frame = TheCard.sent[0];
        REQUIRE(frame.size() == 22 + packet.size());
        CHECK(std::equal(ServerMac, ServerMac + 6, frame.begin()));
        CHECK(std::equal(ClientMac, ClientMac + 6, frame.begin() + 6));
        const Frame header(frame.begin() + 12, frame.begin() + 22);
        const size_t length = packet.size() + 2;
        CHECK(header == Frame{0x88, 0x64, 0x11, 0, 0x12, 0x34, static_cast<uint8_t>(length >> 8),
                              static_cast<uint8_t>(length), 0, 0x21});
        const uint8_t* carried = frame.data() + 22;
        // Lowering the MSS changes the segment, so its checksum has to be corrected with it. In
        // the plain segment the same offsets hold payload, which must stay as it was.
        CHECK(TcpChecksumHolds(carried, packet.size()));
        // A SYN's MSS is cut to what fits the session's 1492 bytes.
        CHECK((carried[20 + 22] << 8 | carried[20 + 23]) == (syn ? 1452 : packet[20 + 22] << 8 | packet[20 + 23]));
        // The frame is 8 bytes longer than the caller's buffer, so the card was given other
        // memory. GetStatus must name the caller's buffer instead, and only once.
        CHECK(Reclaim() == sent.buffer.data());
        CHECK(Reclaim() == nullptr);
    }
}

TEST_CASE("a packet too long for the session is lost, and its buffer still comes back")
{
    Install();
    OpenSession();
    // 40 bytes of headers and 1460 of payload make 1500, which is 8 more than the session carries.
    // The sender sees success, as for a packet lost on the way.
    Sent sent = Send(0x0800, TcpPacket(false, 0, 1500 - 40));
    CHECK(sent.status == EFI_SUCCESS);
    CHECK(TheCard.sent.empty());
    CHECK(Reclaim() == sent.buffer.data());
}

TEST_CASE("ARP is answered with the server's address and never reaches the wire")
{
    Install();
    OpenSession();
    const uint8_t nobody[4] = {};
    struct Case {
        const uint8_t* sender;
        const uint8_t* target;
        bool answered;
    };
    for (const Case& each :
         {Case{ClientIp, ServerIp, true}, Case{nobody, ClientIp, false}, Case{ClientIp, ClientIp, false}}) {
        Sent sent = Send(0x0806, ArpRequest(each.sender, each.target));
        CHECK(sent.status == EFI_SUCCESS);
        CHECK(TheCard.sent.empty());
        CHECK(Reclaim() == sent.buffer.data());
        const std::optional<Frame> reply = Receive();
        REQUIRE(reply.has_value() == each.answered);
        if (!reply)
            continue;
        // The header and the ARP message take 14 + 28 = 42 bytes; the rest fills the frame up to
        // Ethernet's minimum of 60. Only the first 42 are compared.
        REQUIRE(reply->size() == 60);
        CHECK(std::equal(ClientMac, ClientMac + 6, reply->begin()));
        CHECK(std::equal(ServerMac, ServerMac + 6, reply->begin() + 6));
        Frame expected = {0x08, 0x06, 0, 1, 8, 0, 6, 4, 0, 2};
        expected.insert(expected.end(), ServerMac, ServerMac + 6);
        expected.insert(expected.end(), ServerIp, ServerIp + 4);
        expected.insert(expected.end(), ClientMac, ClientMac + 6);
        expected.insert(expected.end(), ClientIp, ClientIp + 4);
        CHECK(Frame(reply->begin() + 12, reply->begin() + 42) == expected);
    }
}

TEST_CASE("a session frame of IPv4 from the server arrives as an Ethernet frame, other frames pass")
{
    Install();
    OpenSession();
    const Frame packet = TcpPacket(true, 1460);
    // The five bytes of padding lie outside the PPPoE length and must be gone from the result: 14
    // + 44 = 58 bytes.
    TheCard.arriving.push_back(SessionFrame(ServerMac, 0x1234, 0x0021, packet, 5));
    const std::optional<Frame> frame = Receive();
    REQUIRE(frame);
    REQUIRE(frame->size() == 14 + packet.size());
    CHECK(Frame(frame->begin(), frame->begin() + 14) ==
          Frame{0x52, 0x54, 0, 0, 0x64, 2, 0x52, 0x54, 0, 0, 0x64, 1, 0x08, 0x00});
    CHECK(TcpChecksumHolds(frame->data() + 14, packet.size()));
    // The MSS is lowered on the way in as well, so the client will not send segments too long for
    // the session.
    CHECK((frame->at(14 + 20 + 22) << 8 | frame->at(14 + 20 + 23)) == 1452);

    // Byte 19 is the low byte of the PPPoE length. It goes from 46 to 47 while only 46 bytes
    // follow, so the frame claims more than it holds.
    Frame overlong = SessionFrame(ServerMac, 0x1234, 0x0021, packet);
    overlong[19] += 1;
    // Each of these misses one condition: the source address, the session id, the IPv4 protocol or
    // a length that fits. All of them must come through unchanged.
    for (const Frame& other :
         {SessionFrame(OtherMac, 0x1234, 0x0021, packet), SessionFrame(ServerMac, 0x4321, 0x0021, packet),
          SessionFrame(ServerMac, 0x1234, 0xC021, {9, 1, 0, 8, 0, 0, 0, 0}), overlong}) {
        TheCard.arriving.push_back(other);
        CHECK(Receive() == other);
    }
}
