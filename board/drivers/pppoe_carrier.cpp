#include "board/drivers/pppoe_carrier.h"

#include "board/platform/wrapped_service.h"
#include "common/debug.h"
#include "common/event.h"
#include "common/pool.h"
#include "common/services.h"
#include "uefi/simple_network.h"

#include <algorithm>
#include <cstring>

namespace board {
namespace {

constexpr uint16_t EtherTypeIp = 0x0800;
constexpr uint16_t EtherTypeArp = 0x0806;
constexpr uint16_t EtherTypeSession = 0x8864;
constexpr uint16_t PppIp = 0x0021;
constexpr uint8_t PppoeVersionType = 0x11;
constexpr size_t ArpPacketSize = 28;
constexpr uint16_t ClampedSegmentSize = SessionMtu - 40;

uint16_t Read16(const uint8_t* at)
{
    return static_cast<uint16_t>(at[0] << 8 | at[1]);
}

void Write16(uint8_t* at, uint16_t value)
{
    at[0] = static_cast<uint8_t>(value >> 8);
    at[1] = static_cast<uint8_t>(value);
}

bool SameAddress(const uint8_t* a, const uint8_t* b)
{
    return std::memcmp(a, b, 6) == 0;
}

uint16_t SessionId(const VelkPppoeData& session)
{
    return Read16(session.SessionId);
}

struct Sending {
    void* ours;
    void* theirs;
};

// One card, with what it had before, the ARP requests answered for it and the reply it has yet to deliver.
struct Carrier {
    EFI_SIMPLE_NETWORK_PROTOCOL* card;
    decltype(EFI_SIMPLE_NETWORK_PROTOCOL::GetStatus) getStatus;
    decltype(EFI_SIMPLE_NETWORK_PROTOCOL::Transmit) transmit;
    decltype(EFI_SIMPLE_NETWORK_PROTOCOL::Receive) receive;
    // Buffers that never went to the card; GetStatus hands them back as sent.
    std::array<void*, 16> kept;
    size_t keptCount;
    // Wrapped frames with the card, and the caller's buffers that they stand for.
    std::array<Sending, 64> sending;
    std::array<uint8_t, ArpFrameSize> reply;
    bool replyPending;
};

constexpr size_t CarrierCapacity = 8;
Carrier Carriers[CarrierCapacity];
size_t CarrierCount;
Event CardNotify;

Carrier* CarrierOf(EFI_SIMPLE_NETWORK_PROTOCOL* card)
{
    for (size_t i = 0; i < CarrierCount; ++i)
        if (Carriers[i].card == card)
            return &Carriers[i];
    return nullptr;
}

const VelkPppoeData* ActiveSession()
{
    const auto* session = LocateProtocol<VelkPppoeData>();
    return session && session->Active ? session : nullptr;
}

EFI_STATUS CarrierGetStatus(EFI_SIMPLE_NETWORK_PROTOCOL* card, uint32_t* interruptStatus, void** transmitBuffer)
{
    Carrier& carrier = *CarrierOf(card);
    if (transmitBuffer && carrier.keptCount != 0) {
        const EFI_STATUS status = interruptStatus ? carrier.getStatus(card, interruptStatus, nullptr) : EFI_SUCCESS;
        *transmitBuffer = carrier.kept[--carrier.keptCount];
        return status;
    }
    const EFI_STATUS status = carrier.getStatus(card, interruptStatus, transmitBuffer);
    if (!EFI_ERROR(status) && transmitBuffer && *transmitBuffer) {
        Sending* sent = std::ranges::find(carrier.sending, *transmitBuffer, &Sending::ours);
        if (sent != carrier.sending.end()) {
            FreePoolBuffer(sent->ours);
            *transmitBuffer = std::exchange(*sent, {}).theirs;
        }
    }
    return status;
}

EFI_STATUS CarrierTransmit(EFI_SIMPLE_NETWORK_PROTOCOL* card, size_t headerSize, size_t bufferSize, void* buffer,
                           EFI_MAC_ADDRESS* source, EFI_MAC_ADDRESS* destination, uint16_t* protocol)
{
    Carrier& carrier = *CarrierOf(card);
    const VelkPppoeData* session = ActiveSession();
    auto* frame = static_cast<uint8_t*>(buffer);
    const size_t payloadOffset = headerSize != 0 ? headerSize : EthernetHeaderSize;
    if (!session || !buffer || bufferSize < payloadOffset || carrier.keptCount == carrier.kept.size() ||
        (headerSize != 0 && !protocol))
        return carrier.transmit(card, headerSize, bufferSize, buffer, source, destination, protocol);
    const uint16_t type = headerSize != 0 ? *protocol : Read16(frame + 12);
    const ByteSpan payload{frame + payloadOffset, bufferSize - payloadOffset};

    if (type == EtherTypeIp) {
        // The card keeps the frame until GetStatus hands it back, so the longer wrapped frame needs a buffer of its
        // own, which GetStatus then swaps for the caller's.
        Sending* slot = std::ranges::find(carrier.sending, nullptr, &Sending::ours);
        auto* wrapped =
            slot == carrier.sending.end()
                ? nullptr
                : static_cast<uint8_t*>(AllocPoolBuffer(EthernetHeaderSize + SessionHeaderSize + SessionMtu));
        const size_t size =
            wrapped ? WrapIpPacket(*session, payload, {wrapped, EthernetHeaderSize + SessionHeaderSize + SessionMtu})
                    : 0;
        if (size == 0) {
            // Too long for the session, or no room: lost, as on any wire.
            FreePoolBuffer(wrapped);
            carrier.kept[carrier.keptCount++] = buffer;
            return EFI_SUCCESS;
        }
        const EFI_STATUS status = carrier.transmit(card, 0, size, wrapped, nullptr, nullptr, nullptr);
        if (EFI_ERROR(status))
            FreePoolBuffer(wrapped);
        else
            *slot = {wrapped, buffer};
        return status;
    }
    if (type == EtherTypeArp) {
        // Nothing of ARP goes onto the session's Ethernet.
        if (!carrier.replyPending && AnswerArpRequest(*session, payload, carrier.reply) != 0)
            carrier.replyPending = true;
        carrier.kept[carrier.keptCount++] = buffer;
        return EFI_SUCCESS;
    }
    return carrier.transmit(card, headerSize, bufferSize, buffer, source, destination, protocol);
}

void ReportAddresses(const uint8_t* frame, size_t* headerSize, EFI_MAC_ADDRESS* source, EFI_MAC_ADDRESS* destination,
                     uint16_t* protocol)
{
    if (headerSize)
        *headerSize = EthernetHeaderSize;
    if (destination)
        *destination = {}, std::memcpy(destination->Addr, frame, 6);
    if (source)
        *source = {}, std::memcpy(source->Addr, frame + 6, 6);
    if (protocol)
        *protocol = Read16(frame + 12);
}

EFI_STATUS CarrierReceive(EFI_SIMPLE_NETWORK_PROTOCOL* card, size_t* headerSize, size_t* bufferSize, void* buffer,
                          EFI_MAC_ADDRESS* source, EFI_MAC_ADDRESS* destination, uint16_t* protocol)
{
    Carrier& carrier = *CarrierOf(card);
    if (carrier.replyPending && bufferSize && buffer) {
        if (*bufferSize < ArpFrameSize) {
            *bufferSize = ArpFrameSize;
            return EFI_BUFFER_TOO_SMALL;
        }
        CopyBytes({static_cast<uint8_t*>(buffer), ArpFrameSize}, carrier.reply);
        *bufferSize = ArpFrameSize;
        carrier.replyPending = false;
        ReportAddresses(carrier.reply.data(), headerSize, source, destination, protocol);
        return EFI_SUCCESS;
    }
    const EFI_STATUS status = carrier.receive(card, headerSize, bufferSize, buffer, source, destination, protocol);
    const VelkPppoeData* session = ActiveSession();
    if (EFI_ERROR(status) || !session || !bufferSize || !buffer)
        return status;
    auto* frame = static_cast<uint8_t*>(buffer);
    if (const size_t size = UnwrapSessionFrame(*session, {frame, *bufferSize}); size != 0) {
        *bufferSize = size;
        ReportAddresses(frame, headerSize, source, destination, protocol);
    }
    return status;
}

void WrapCards(EFI_EVENT, void*)
{
    for (EFI_HANDLE handle : LocateHandles(EFI_SIMPLE_NETWORK_PROTOCOL::Guid)) {
        auto* card = HandleProtocol<EFI_SIMPLE_NETWORK_PROTOCOL>(handle);
        if (!card || CarrierOf(card) || CarrierCount == CarrierCapacity)
            continue;
        Carrier& carrier = Carriers[CarrierCount++];
        carrier = {.card = card};
        carrier.getStatus = WrapService(card->GetStatus, CarrierGetStatus);
        carrier.transmit = WrapService(card->Transmit, CarrierTransmit);
        carrier.receive = WrapService(card->Receive, CarrierReceive);
    }
}

} // namespace

size_t WrapIpPacket(const VelkPppoeData& session, ByteSpan packet, WritableByteSpan frame)
{
    const size_t size = EthernetHeaderSize + SessionHeaderSize + packet.size();
    if (packet.size() > SessionMtu || frame.size() < size)
        return 0;
    uint8_t* at = frame.data();
    std::memcpy(at, session.ServerAddress, 6);
    std::memcpy(at + 6, session.ClientAddress, 6);
    Write16(at + 12, EtherTypeSession);
    at[14] = PppoeVersionType;
    at[15] = 0;
    Write16(at + 16, SessionId(session));
    Write16(at + 18, static_cast<uint16_t>(packet.size() + 2));
    Write16(at + 20, PppIp);
    std::memmove(at + EthernetHeaderSize + SessionHeaderSize, packet.data(), packet.size());
    ClampSegmentSize(frame.subspan(EthernetHeaderSize + SessionHeaderSize, packet.size()));
    return size;
}

size_t UnwrapSessionFrame(const VelkPppoeData& session, WritableByteSpan frame)
{
    uint8_t* at = frame.data();
    if (frame.size() < EthernetHeaderSize + SessionHeaderSize || Read16(at + 12) != EtherTypeSession ||
        !SameAddress(at + 6, session.ServerAddress) || at[14] != PppoeVersionType || at[15] != 0 ||
        Read16(at + 16) != SessionId(session) || Read16(at + 20) != PppIp)
        return 0;
    // The length counts PPP's protocol; what follows it is the card's padding.
    const size_t length = Read16(at + 18);
    if (length <= 2 || length + 6 > frame.size() - EthernetHeaderSize)
        return 0;
    const size_t packetSize = length - 2;
    std::memcpy(at, session.ClientAddress, 6);
    std::memcpy(at + 6, session.ServerAddress, 6);
    Write16(at + 12, EtherTypeIp);
    std::memmove(at + EthernetHeaderSize, at + EthernetHeaderSize + SessionHeaderSize, packetSize);
    ClampSegmentSize(frame.subspan(EthernetHeaderSize, packetSize));
    return EthernetHeaderSize + packetSize;
}

size_t AnswerArpRequest(const VelkPppoeData& session, ByteSpan request, std::span<uint8_t, ArpFrameSize> reply)
{
    const uint8_t* in = request.data();
    if (request.size() < ArpPacketSize || Read16(in) != 1 || Read16(in + 2) != EtherTypeIp || in[4] != 6 ||
        in[5] != 4 || Read16(in + 6) != 1)
        return 0;
    const uint8_t* senderMac = in + 8;
    const uint8_t* senderIp = in + 14;
    const uint8_t* targetIp = in + 24;
    // A probe or an announcement of our own address must stay unanswered, or the stack sees a conflict.
    const uint8_t none[4] = {};
    if (std::memcmp(senderIp, none, 4) == 0 || std::memcmp(senderIp, targetIp, 4) == 0)
        return 0;
    std::ranges::fill(reply, uint8_t{0});
    uint8_t* out = reply.data();
    std::memcpy(out, senderMac, 6);
    std::memcpy(out + 6, session.ServerAddress, 6);
    Write16(out + 12, EtherTypeArp);
    uint8_t* arp = out + EthernetHeaderSize;
    std::memcpy(arp, in, 6);
    Write16(arp + 6, 2);
    std::memcpy(arp + 8, session.ServerAddress, 6);
    std::memcpy(arp + 14, targetIp, 4);
    std::memcpy(arp + 18, senderMac, 6);
    std::memcpy(arp + 24, senderIp, 4);
    return ArpFrameSize;
}

void ClampSegmentSize(WritableByteSpan packet)
{
    uint8_t* ip = packet.data();
    if (packet.size() < 20 || ip[0] >> 4 != 4 || ip[9] != 6 || (Read16(ip + 6) & 0x1FFF) != 0)
        return;
    const size_t headerSize = (ip[0] & 0x0F) * 4u;
    const size_t totalSize = std::min<size_t>(Read16(ip + 2), packet.size());
    if (headerSize < 20 || totalSize < headerSize + 20)
        return;
    uint8_t* tcp = ip + headerSize;
    const size_t tcpHeaderSize = (tcp[12] >> 4) * 4u;
    if ((tcp[13] & 0x02) == 0 || tcpHeaderSize < 20 || tcpHeaderSize > totalSize - headerSize)
        return;
    for (size_t i = 20; i < tcpHeaderSize;) {
        const uint8_t kind = tcp[i];
        if (kind == 0)
            return;
        if (kind == 1) {
            ++i;
            continue;
        }
        if (i + 1 >= tcpHeaderSize || tcp[i + 1] < 2 || i + tcp[i + 1] > tcpHeaderSize)
            return;
        if (kind == 2 && tcp[i + 1] == 4) {
            const uint16_t size = Read16(tcp + i + 2);
            if (size <= ClampedSegmentSize)
                return;
            Write16(tcp + i + 2, ClampedSegmentSize);
            // The checksum follows the change of one word: ~(~sum + ~old + new), in ones' complement.
            uint32_t sum =
                static_cast<uint16_t>(~Read16(tcp + 16)) + static_cast<uint16_t>(~size) + uint32_t{ClampedSegmentSize};
            sum = (sum & 0xFFFF) + (sum >> 16);
            sum = (sum & 0xFFFF) + (sum >> 16);
            Write16(tcp + 16, static_cast<uint16_t>(~sum));
            return;
        }
        i += tcp[i + 1];
    }
}

void InstallPppoeCarrier()
{
    if (EFI_ERROR(CardNotify.CreateProtocolNotify(EFI_SIMPLE_NETWORK_PROTOCOL::Guid, WrapCards)))
        PrintDebugMessage("Board: no PPPoE carrier\n");
    WrapCards(nullptr, nullptr);
}

} // namespace board
