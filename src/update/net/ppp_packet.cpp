#include "update/net/ppp_packet.h"

std::optional<PppPacket> ParsePppPacket(ByteSpan payload)
{
    PppPacket packet{};
    if (!payload.empty() && payload[0] == static_cast<uint8_t>(PppProtocol::Ip)) {
        packet.protocol = static_cast<uint16_t>(PppProtocol::Ip);
        packet.information = payload.subspan(1);
        return packet;
    }
    ByteReader reader{payload};
    packet.protocol = reader.ReadBig<uint16_t>();
    packet.information = reader.Rest();
    if (!reader.Ok())
        return std::nullopt;
    switch (static_cast<PppProtocol>(packet.protocol)) {
    case PppProtocol::Ipcp:
    case PppProtocol::Lcp:
    case PppProtocol::Pap:
    case PppProtocol::Chap:
        break;
    default:
        return packet;
    }
    packet.code = reader.Read<uint8_t>();
    packet.identifier = reader.Read<uint8_t>();
    const auto length = reader.ReadBig<uint16_t>();
    if (!reader.Ok() || length < 4)
        return std::nullopt;
    packet.data = reader.ReadBytes(length - 4u);
    if (!reader.Ok())
        return std::nullopt;
    packet.packet = packet.information.first(length);
    return packet;
}
