#include "tests/host/net/pppoe_peer.h"

#include "update/net/md5.h"

#include <algorithm>
#include <optional>

namespace net_test {

namespace {

constexpr uint8_t PeerIdentifier = 0x70;
constexpr uint8_t ChallengeIdentifier = 0x33;

uint16_t Big(const uint8_t* bytes)
{
    return static_cast<uint16_t>(bytes[0] << 8 | bytes[1]);
}

void PutBig(std::vector<uint8_t>& bytes, uint16_t value)
{
    bytes.push_back(static_cast<uint8_t>(value >> 8));
    bytes.push_back(static_cast<uint8_t>(value));
}

void PutTag(std::vector<uint8_t>& tags, uint16_t type, const std::vector<uint8_t>& value)
{
    PutBig(tags, type);
    PutBig(tags, static_cast<uint16_t>(value.size()));
    tags.insert(tags.end(), value.begin(), value.end());
}

// The value of the first tag of that type, or nothing.
std::optional<std::vector<uint8_t>> FindTag(const sim::Frame& frame, uint16_t type)
{
    const size_t end = 20 + Big(&frame[18]);
    for (size_t at = 20; at + 4 <= end;) {
        const uint16_t length = Big(&frame[at + 2]);
        if (Big(&frame[at]) == type)
            return std::vector<uint8_t>(frame.begin() + static_cast<ptrdiff_t>(at + 4),
                                        frame.begin() + static_cast<ptrdiff_t>(at + 4 + length));
        at += 4 + length;
    }
    return std::nullopt;
}

} // namespace

void PppoePeer::Attach(sim::NetworkInterface& interface)
{
    nic = &interface;
    nic->ethernetPeer = [this](const sim::Frame& frame) { OnFrame(frame); };
}

void PppoePeer::SendDiscovery(uint8_t code, uint16_t session, const std::vector<uint8_t>& tags)
{
    sim::Frame frame(client.begin(), client.end());
    frame.insert(frame.end(), mac.begin(), mac.end());
    frame.insert(frame.end(), {0x88, 0x63, 0x11, code});
    PutBig(frame, session);
    PutBig(frame, static_cast<uint16_t>(tags.size()));
    frame.insert(frame.end(), tags.begin(), tags.end());
    if (spoilDiscovery)
        spoilDiscovery(frame);
    if (repeatsFrames)
        nic->InjectFrame(frame, 2);
    nic->InjectFrame(std::move(frame));
}

void PppoePeer::SendPpp(uint16_t protocol, uint8_t code, uint8_t identifier, const std::vector<uint8_t>& data,
                        uint64_t delay)
{
    sim::Frame frame(client.begin(), client.end());
    frame.insert(frame.end(), mac.begin(), mac.end());
    frame.insert(frame.end(), {0x88, 0x64, 0x11, 0x00});
    PutBig(frame, sessionId);
    PutBig(frame, static_cast<uint16_t>(data.size() + 6));
    PutBig(frame, protocol);
    frame.insert(frame.end(), {code, identifier});
    PutBig(frame, static_cast<uint16_t>(data.size() + 4));
    frame.insert(frame.end(), data.begin(), data.end());
    if (reordersFrames && pppFramesSent++ % 2 == 0)
        delay += 3;
    if (repeatsFrames)
        nic->InjectFrame(frame, delay + 1);
    nic->InjectFrame(std::move(frame), delay);
}

void PppoePeer::OnFrame(const sim::Frame& frame)
{
    received.push_back(frame);
    if (frame.size() < 20)
        return;
    std::copy_n(frame.begin() + 6, 6, client.begin());
    const uint16_t type = Big(&frame[12]);
    const uint8_t code = frame[15];
    if (type == 0x8864) {
        if (!silentAfterPads && Big(&frame[16]) == sessionId)
            OnSession({frame.begin() + 20, frame.begin() + 20 + Big(&frame[18])});
        return;
    }
    const auto hostUniq = FindTag(frame, 0x0103);
    std::vector<uint8_t> tags;
    PutTag(tags, 0x0101, {serviceName.begin(), serviceName.end()});
    PutTag(tags, 0x0102, {'a', 'c'});
    if (hostUniq)
        PutTag(tags, 0x0103, *hostUniq);
    switch (code) {
    case 0x09:
        ++padiCount;
        if (answersPadi) {
            PutTag(tags, 0x0104, {'c', 'o', 'o', 'k', 'i', 'e'});
            SendDiscovery(0x07, 0, tags);
        }
        return;
    case 0x19:
        if (answersPadr && FindTag(frame, 0x0104) == std::vector<uint8_t>{'c', 'o', 'o', 'k', 'i', 'e'}) {
            SendDiscovery(0x65, sessionId, tags);
            // The server's side of PPP starts once the session is there.
            if (!silentAfterPads)
                SendOwnLcpRequest(5);
        }
        return;
    case 0xA7:
        ++padtCount;
        return;
    default:
        return;
    }
}

void PppoePeer::SendOwnLcpRequest(uint64_t delay)
{
    std::vector<uint8_t> options{1, 4, 0x05, 0xD4, 5, 6, 0xCA, 0xFE, 0xBA, 0xBE};
    if (authentication == PeerAuthentication::Pap)
        options.insert(options.end(), {3, 4, 0xC0, 0x23});
    if (authentication == PeerAuthentication::Chap)
        options.insert(options.end(), {3, 5, 0xC2, 0x23, 5});
    SendPpp(0xC021, 1, PeerIdentifier, options, delay);
}

void PppoePeer::AfterLcpOpened()
{
    if (lcpOpened || !ownRequestAcked || !clientRequestAcked)
        return;
    lcpOpened = true;
    if (authentication == PeerAuthentication::Chap) {
        for (uint8_t i = 0; i < 16; ++i)
            challenge[i] = static_cast<uint8_t>(0xA0 + i);
        std::vector<uint8_t> data{16};
        data.insert(data.end(), std::begin(challenge), std::end(challenge));
        data.insert(data.end(), {'a', 'c'});
        SendPpp(0xC223, 1, ChallengeIdentifier, data);
    } else if (authentication == PeerAuthentication::None) {
        AfterAuthentication();
    }
}

void PppoePeer::AfterAuthentication()
{
    authenticated = true;
    SendPpp(0x8021, 1, PeerIdentifier + 1, {3, 6, 10, 0, 0, 1});
}

void PppoePeer::OnSession(const std::vector<uint8_t>& ppp)
{
    if (ppp.size() < 6)
        return;
    const uint16_t protocol = Big(&ppp[0]);
    const uint8_t code = ppp[2];
    const uint8_t identifier = ppp[3];
    const std::vector<uint8_t> data(ppp.begin() + 6, ppp.begin() + 2 + Big(&ppp[4]));
    switch (protocol) {
    case 0xC021:
        if (code == 1) {
            if (dropsFirstLcpRequest && lcpRequests++ == 0)
                return;
            // A request on an open link starts the negotiation again, as a server does.
            if (lcpOpened) {
                lcpOpened = ownRequestAcked = false;
                SendOwnLcpRequest(0);
            }
            SendPpp(0xC021, 2, identifier, data);
            clientRequestAcked = true;
            AfterLcpOpened();
        } else if (code == 2 && identifier == PeerIdentifier) {
            ownRequestAcked = true;
            AfterLcpOpened();
        }
        return;
    case 0xC023:
        if (code == 1 && data.size() >= 2) {
            const std::string name(data.begin() + 1, data.begin() + 1 + data[0]);
            const std::string secret(data.begin() + 2 + data[0], data.begin() + 2 + data[0] + data[1 + data[0]]);
            if (name == user && secret == password) {
                SendPpp(0xC023, 2, identifier, {0});
                AfterAuthentication();
            } else {
                SendPpp(0xC023, 3, identifier, {0});
                SendPpp(0xC021, 5, PeerIdentifier + 2, {}, 2);
            }
        }
        return;
    case 0xC223: {
        if (code != 2 || identifier != ChallengeIdentifier)
            return;
        std::vector<uint8_t> hashed{identifier};
        hashed.insert(hashed.end(), password.begin(), password.end());
        hashed.insert(hashed.end(), std::begin(challenge), std::end(challenge));
        const Md5Digest digest = MD5_Digest({hashed.data(), hashed.size()});
        const bool good = data.size() == 17 + user.size() && data[0] == 16 &&
                          std::equal(digest.begin(), digest.end(), data.begin() + 1) &&
                          std::string(data.begin() + 17, data.end()) == user;
        // The Success and the IPCP request go out together, as a server sends them.
        SendPpp(0xC223, good ? 3 : 4, identifier, {});
        if (good)
            AfterAuthentication();
        else
            SendPpp(0xC021, 5, PeerIdentifier + 2, {}, 2);
        return;
    }
    case 0x8021:
        if (code == 2 && identifier == PeerIdentifier + 1)
            ownIpcpRequestAcked = true;
        if (code == 1) {
            // A client that asks while the own request is unanswered lost it: sent again, as the restart timer
            // would, only sooner.
            if (authenticated && !ownIpcpRequestAcked)
                SendPpp(0x8021, 1, PeerIdentifier + 1, {3, 6, 10, 0, 0, 1});
            const std::vector<uint8_t> assigned{3, 6, 10, 0, 0, 2, 129, 6, 10, 0, 0, 53, 131, 6, 10, 0, 0, 54};
            if (data == assigned) {
                SendPpp(0x8021, 2, identifier, data);
                ipcpOpened = true;
            } else {
                SendPpp(0x8021, 3, identifier, assigned);
            }
        }
        return;
    default:
        return;
    }
}

} // namespace net_test
