/*
 * Simulates a UEFI network stack, with callbacks of the test as the remote side. A driver creates
 * children through an interface's service bindings; each child is kept by its handle, and a
 * protocol function finds its child from the interface pointer. Work that must not finish inside
 * the call is queued with Later and run by the stack's timer or a Poll, and work that needs a
 * child looks it up again by handle, as it may be gone by then. Tokens complete through a status
 * and an event, and received data of the managed network and UDP is lent until its recycle event
 * is signalled.
 */
#include "tests/firmware/network.h"

#include "common/services.h"
#include "tests/firmware/clock.h"
#include "tests/firmware/firmware.h"
#include "uefi/dhcp4.h"
#include "uefi/managed_network.h"
#include "uefi/service_binding.h"
#include "uefi/tcp4.h"
#include "uefi/udp4.h"

#include <algorithm>
#include <cstring>
#include <list>
#include <map>

namespace sim {
namespace {

// An Ethernet header: destination address at byte 0, source address at 6 and protocol type at 12.
// MnpChild reads frames by these offsets.
constexpr uint32_t MediaHeaderSize = 14;

// Work that comes due at a time of the simulated clock, done by the stack's timer or by a poll.
struct Scheduler {
    // Keyed by the due time in microseconds. Entries with equal times keep the order in which they
    // were added, so a Send followed by a Close with the same delay arrives in that order.
    std::multimap<uint64_t, std::function<void()>> due;
    EFI_EVENT timer = nullptr;
};

Scheduler& Work()
{
    return Lasting<Scheduler>();
}

// Only queues, even for a delay of 0, so the calling protocol function returns before the action
// runs. At 5,000 microseconds a delay of 2 comes due at 7,000.
void Later(uint64_t milliseconds, std::function<void()> action)
{
    Work().due.emplace(Microseconds() + milliseconds * 1000, std::move(action));
}

void RunDue()
{
    auto& due = Work().due;
    while (!due.empty() && due.begin()->first <= Microseconds()) {
        // The action is moved out and its entry erased before it runs, because it may queue more
        // work or signal an event whose handler polls again. Work that it adds for the present
        // time is still done by this loop.
        auto action = std::move(due.begin()->second);
        due.erase(due.begin());
        action();
    }
}

EFI_STATUS Poll()
{
    RunDue();
    PassPollTime();
    return EFI_SUCCESS;
}

void Complete(EFI_EVENT event, EFI_STATUS& tokenStatus, EFI_STATUS status)
{
    // The status is written first because the event's handler may read it during SignalEvent. The
    // handler may also reuse or free the token, so nothing touches the token after the signal.
    tokenStatus = status;
    BootServices->SignalEvent(event);
}

enum class Kind { Mnp, Ip4, Dhcp4, Udp4, Tcp4 };

// What the children of the five protocols share. `nic` and `handle` are filled in by CreateChild
// after construction, so a constructor cannot use them. Interface gives the address of the
// protocol member, by which Of recognises the child.
struct Child {
    explicit Child(Kind kind) : kind{kind} {}
    virtual ~Child() = default;
    virtual void* Interface() = 0;

    Kind kind;
    NetworkInterface* nic = nullptr;
    EFI_HANDLE handle = nullptr;
};

// Owns interfaces and children. Bindings and children hold pointers to the interfaces, which the
// list keeps in place.
struct Network {
    std::list<NetworkInterface> interfaces;
    std::map<EFI_HANDLE, std::unique_ptr<Child>> children;
    size_t unrecycled = 0;
    // Handed to UDP children that are configured with station port 0, counting up across all
    // interfaces.
    uint16_t nextPort = 49152;
};

Network& State()
{
    return Lasting<Network>();
}

// Received data that the caller gives back by signalling its recycle event.
template <typename Record>
struct Lent {
    Record record{};
    std::vector<uint8_t> bytes;

    // The object owns itself from here on: it is deleted by Recycle and nowhere else, and
    // `unrecycled` counts it until then.
    static Lent* Make(std::vector<uint8_t> bytes)
    {
        auto* lent = new Lent{{}, std::move(bytes)};
        State().unrecycled++;
        return lent;
    }

    // To be called once per object, since `recycle` remembers a single event for Recycle to close.
    EFI_EVENT RecycleEvent()
    {
        EFI_EVENT event = nullptr;
        BootServices->CreateEvent(EVT_NOTIFY_SIGNAL, TPL_NOTIFY, Recycle, this, &event);
        recycle = event;
        return event;
    }

    // Runs when the receiver signals the event. The record and the bytes that it points to are
    // gone afterwards, so the receiver must have finished with both.
    static void Recycle(EFI_EVENT, void* context)
    {
        auto* lent = static_cast<Lent*>(context);
        BootServices->CloseEvent(lent->recycle);
        State().unrecycled--;
        delete lent;
    }

    EFI_EVENT recycle = nullptr;
};

// Compares interface addresses over all live children. A call through the interface of a destroyed
// child finds no match and ends the test instead of reading freed memory.
template <typename Protocol, typename Self>
Self& Of(Protocol* protocol)
{
    for (auto& [handle, child] : State().children) {
        if (child->Interface() == protocol)
            return static_cast<Self&>(*child);
    }
    Fatal("a network protocol was called on a child that is gone");
}

// For queued work: null when the child has been destroyed. The kind is compared first because the
// static_cast is valid only for a child of that type.
template <typename Self>
Self* Find(EFI_HANDLE handle, Kind kind)
{
    const auto found = State().children.find(handle);
    return found == State().children.end() || found->second->kind != kind ? nullptr
                                                                          : static_cast<Self*>(found->second.get());
}

// ---- Managed network ----

struct MnpChild : Child {
    EFI_MANAGED_NETWORK_PROTOCOL protocol{};
    void* Interface() override { return &protocol; }
    bool configured = false;
    EFI_MANAGED_NETWORK_CONFIG_DATA config{};
    // Tokens in the order of their Receive calls, still owned by the caller. Frames that arrive
    // while none waits stay in `queued`.
    std::vector<EFI_MANAGED_NETWORK_COMPLETION_TOKEN*> receives;
    std::vector<Frame> queued;

    bool Accepts(const Frame& frame) const
    {
        // The type is stored high byte first: 0x08 and 0x06 give 0x0806. A filter of 0 takes every
        // type, and addresses are not compared. The frame must hold a whole header, which
        // InjectFrame checks.
        const uint16_t type = static_cast<uint16_t>(frame[12] << 8 | frame[13]);
        return configured && (config.ProtocolTypeFilter == 0 || config.ProtocolTypeFilter == type);
    }

    // Pairs the oldest token with the oldest frame until either runs out. Both leave their lists
    // before the token completes, because the event's handler may call Receive or Cancel on this
    // child.
    void Deliver()
    {
        while (!receives.empty() && !queued.empty()) {
            auto* token = receives.front();
            receives.erase(receives.begin());
            auto* lent = Lent<EFI_MANAGED_NETWORK_RECEIVE_DATA>::Make(std::move(queued.front()));
            queued.erase(queued.begin());
            auto& data = lent->record;
            data.RecycleEvent = lent->RecycleEvent();
            // A 60-byte frame gives a PacketLength of 60 and a DataLength of 46, with PacketData
            // 14 bytes into it. The pointers below all lead into the lent bytes and live only
            // until recycling.
            data.PacketLength = static_cast<uint32_t>(lent->bytes.size());
            data.HeaderLength = MediaHeaderSize;
            data.AddressLength = 6;
            data.DataLength = data.PacketLength - MediaHeaderSize;
            data.ProtocolType = static_cast<uint16_t>(lent->bytes[12] << 8 | lent->bytes[13]);
            data.DestinationAddress = lent->bytes.data();
            data.SourceAddress = lent->bytes.data() + 6;
            data.MediaHeader = lent->bytes.data();
            data.PacketData = lent->bytes.data() + MediaHeaderSize;
            token->Packet.RxData = &data;
            Complete(token->Event, token->Status, EFI_SUCCESS);
        }
    }

    void AbortReceives()
    {
        // The list is emptied before the first signal, so a token that a handler queues again is
        // not aborted by this loop.
        for (auto* token : std::exchange(receives, {}))
            Complete(token->Event, token->Status, EFI_ABORTED);
    }

    ~MnpChild() override { AbortReceives(); }

    // The functions are lambdas without captures, as the protocol's plain function pointers
    // require; each gets its child back from `self` through Of.
    MnpChild() : Child{Kind::Mnp}
    {
        // The outputs are filled even for an unconfigured child, so a driver can learn the MAC
        // address first; the status then is EFI_NOT_STARTED.
        protocol.GetModeData = [](EFI_MANAGED_NETWORK_PROTOCOL* self, EFI_MANAGED_NETWORK_CONFIG_DATA* config,
                                  EFI_SIMPLE_NETWORK_MODE* mode) {
            auto& child = Of<EFI_MANAGED_NETWORK_PROTOCOL, MnpChild>(self);
            if (config)
                *config = child.config;
            if (mode) {
                *mode = {};
                mode->HwAddressSize = 6;
                mode->MediaHeaderSize = MediaHeaderSize;
                mode->MaxPacketSize = 1500;
                std::memcpy(mode->CurrentAddress.Addr, child.nic->mac.data(), 6);
                std::memcpy(mode->PermanentAddress.Addr, child.nic->mac.data(), 6);
                std::memset(mode->BroadcastAddress.Addr, 0xFF, 6);
                mode->MediaPresent = true;
            }
            return child.configured ? EFI_SUCCESS : EFI_NOT_STARTED;
        };
        // A null configuration stops the child: waiting tokens are aborted and undelivered frames
        // dropped. Configuring again without that simply replaces the settings and keeps both.
        protocol.Configure = [](EFI_MANAGED_NETWORK_PROTOCOL* self, const EFI_MANAGED_NETWORK_CONFIG_DATA* config) {
            auto& child = Of<EFI_MANAGED_NETWORK_PROTOCOL, MnpChild>(self);
            if (!config) {
                child.AbortReceives();
                child.queued.clear();
                child.configured = false;
                return EFI_SUCCESS;
            }
            child.config = *config;
            child.configured = true;
            return EFI_SUCCESS;
        };
        protocol.Transmit = [](EFI_MANAGED_NETWORK_PROTOCOL* self, EFI_MANAGED_NETWORK_COMPLETION_TOKEN* token) {
            auto& child = Of<EFI_MANAGED_NETWORK_PROTOCOL, MnpChild>(self);
            if (!child.configured)
                return EFI_NOT_STARTED;
            if (!token || !token->Event || !token->Packet.TxData)
                return EFI_INVALID_PARAMETER;
            const auto& data = *token->Packet.TxData;
            // Frames must come complete with their own header. Asking the stack to build one is
            // not simulated and ends the test.
            if (data.DestinationAddress || data.HeaderLength != MediaHeaderSize)
                Fatal("the managed network was asked to build the media header");
            Frame frame;
            for (uint16_t i = 0; i < data.FragmentCount; ++i) {
                const auto* bytes = static_cast<const uint8_t*>(data.FragmentTable[i].FragmentBuffer);
                frame.insert(frame.end(), bytes, bytes + data.FragmentTable[i].FragmentLength);
            }
            // The fragments together must hold the header and the payload: a DataLength of 46
            // needs 60 bytes.
            if (frame.size() != data.DataLength + MediaHeaderSize)
                return EFI_INVALID_PARAMETER;
            // The stock stack sends at once and completes the token before Transmit returns.
            if (child.nic->ethernetPeer)
                child.nic->ethernetPeer(frame);
            Complete(token->Event, token->Status, EFI_SUCCESS);
            return EFI_SUCCESS;
        };
        protocol.Receive = [](EFI_MANAGED_NETWORK_PROTOCOL* self, EFI_MANAGED_NETWORK_COMPLETION_TOKEN* token) {
            auto& child = Of<EFI_MANAGED_NETWORK_PROTOCOL, MnpChild>(self);
            if (!child.configured)
                return EFI_NOT_STARTED;
            if (!token || !token->Event)
                return EFI_INVALID_PARAMETER;
            // A token may wait only once, because completing it twice would signal its owner for a
            // receive that it did not ask for.
            if (std::ranges::count(child.receives, token))
                return EFI_ACCESS_DENIED;
            child.receives.push_back(token);
            // Frames may already be queued. Delivering them later keeps the token's event from
            // being signalled before Receive has returned.
            Later(0, [handle = child.handle] {
                if (auto* found = Find<MnpChild>(handle, Kind::Mnp))
                    found->Deliver();
            });
            return EFI_SUCCESS;
        };
        // Null aborts all waiting receives and succeeds even when there are none, whereas a token
        // that is not waiting gives EFI_NOT_FOUND.
        protocol.Cancel = [](EFI_MANAGED_NETWORK_PROTOCOL* self, EFI_MANAGED_NETWORK_COMPLETION_TOKEN* token) {
            auto& child = Of<EFI_MANAGED_NETWORK_PROTOCOL, MnpChild>(self);
            if (!token) {
                child.AbortReceives();
                return EFI_SUCCESS;
            }
            if (!std::erase(child.receives, token))
                return EFI_NOT_FOUND;
            Complete(token->Event, token->Status, EFI_ABORTED);
            return EFI_SUCCESS;
        };
        protocol.Poll = [](EFI_MANAGED_NETWORK_PROTOCOL*) { return Poll(); };
    }
};

// ---- IP4: opened by the client and kept, but not used ----

struct Ip4Child : Child {
    EFI_IP4_PROTOCOL protocol{};
    void* Interface() override { return &protocol; }

    Ip4Child() : Child{Kind::Ip4}
    {
        // The child can be created and opened, but it never becomes configured; Poll still runs
        // the whole stack's due work.
        protocol.GetModeData = [](EFI_IP4_PROTOCOL*, EFI_IP4_MODE_DATA*, EFI_MANAGED_NETWORK_CONFIG_DATA*,
                                  EFI_SIMPLE_NETWORK_MODE*) { return EFI_NOT_STARTED; };
        protocol.Configure = [](EFI_IP4_PROTOCOL*, const EFI_IP4_CONFIG_DATA*) { return EFI_UNSUPPORTED; };
        protocol.Poll = [](EFI_IP4_PROTOCOL*) { return Poll(); };
    }
};

// ---- DHCP4: the state belongs to the interface's service, shared by its children ----

struct DhcpService {
    EFI_DHCP4_STATE state = Dhcp4Stopped;
    // The number of the current exchange. Raising it makes an answer that is still queued stale.
    size_t exchange = 0;
    // The child whose configuration is in force. While it is set, other children of the interface
    // cannot configure, and only this one can start.
    Child* active = nullptr;
};

// The map keeps its elements in place, so the answer that Start queues can hold a reference to its
// service even after the child is gone.
std::map<NetworkInterface*, DhcpService>& DhcpServices()
{
    return Lasting<std::map<NetworkInterface*, DhcpService>>();
}

struct DhcpChild : Child {
    EFI_DHCP4_PROTOCOL protocol{};
    void* Interface() override { return &protocol; }
    EFI_DHCP4_CONFIG_DATA config{};

    DhcpService& Service() const
    {
        // The service comes into being at its first use. The lease check runs on every call, so on
        // an `alreadyBound` interface a stopped service without an active child shows as bound
        // again.
        auto& service = DhcpServices()[nic];
        // Another driver, such as the IP configuration, holds a lease on the interface.
        if (nic->alreadyBound && service.state == Dhcp4Stopped && !service.active)
            service.state = Dhcp4Bound;
        return service;
    }

    ~DhcpChild() override
    {
        // Destroying the active child ends its exchange and frees the interface for another child.
        // Destroying any other child leaves the service as it is.
        if (Service().active == this) {
            Service().state = Dhcp4Stopped;
            Service().exchange++;
            Service().active = nullptr;
        }
    }

    DhcpChild() : Child{Kind::Dhcp4}
    {
        protocol.GetModeData = [](EFI_DHCP4_PROTOCOL* self, EFI_DHCP4_MODE_DATA* mode) {
            auto& child = Of<EFI_DHCP4_PROTOCOL, DhcpChild>(self);
            if (!mode)
                return EFI_INVALID_PARAMETER;
            *mode = {};
            mode->State = child.Service().state;
            mode->ConfigData = child.config;
            std::memcpy(mode->ClientMacAddress.Addr, child.nic->mac.data(), 6);
            // The lease fields stay zero in every other state, so a driver has to look at the
            // state before it uses an address.
            if (mode->State == Dhcp4Bound) {
                mode->ClientAddress = child.nic->leaseAddress;
                mode->SubnetMask = child.nic->leaseMask;
                mode->RouterAddress = child.nic->leaseRouter;
                mode->LeaseTime = 3600;
            }
            return EFI_SUCCESS;
        };
        protocol.Configure = [](EFI_DHCP4_PROTOCOL* self, const EFI_DHCP4_CONFIG_DATA* config) {
            auto& child = Of<EFI_DHCP4_PROTOCOL, DhcpChild>(self);
            auto& service = child.Service();
            // Refused while an exchange is under way. A null configuration gives up the active
            // role but leaves the state alone, so a bound lease survives it.
            if (service.state != Dhcp4Stopped && service.state != Dhcp4Init && service.state != Dhcp4Bound)
                return EFI_ACCESS_DENIED;
            if (service.active && service.active != &child)
                return EFI_ACCESS_DENIED;
            child.config = config ? *config : EFI_DHCP4_CONFIG_DATA{};
            // The list is the caller's memory, so no pointer to it is kept.
            child.config.OptionList = nullptr;
            service.active = config ? &child : nullptr;
            if (service.state == Dhcp4Stopped && config)
                service.state = Dhcp4Init;
            return EFI_SUCCESS;
        };
        protocol.Start = [](EFI_DHCP4_PROTOCOL* self, EFI_EVENT completion) {
            auto& child = Of<EFI_DHCP4_PROTOCOL, DhcpChild>(self);
            auto& service = child.Service();
            if (service.active != &child)
                return EFI_NOT_STARTED;
            if (service.state == Dhcp4Bound)
                return EFI_ALREADY_STARTED;
            if (service.state != Dhcp4Init)
                return EFI_ALREADY_STARTED;
            // If the interface is set not to answer, the state stays here and `completion` is
            // never signalled; the driver has to give up by its own timeout and call Stop.
            service.state = Dhcp4Selecting;
            if (child.nic->dhcpAnswers) {
                // The answer carries the number of its exchange. If Start makes it 1 and Stop
                // raises it to 2 before the answer is due, the numbers differ and the answer is
                // dropped, so a stopped service does not become bound late.
                Later(child.nic->dhcpDelayMilliseconds, [&service, exchange = ++service.exchange, completion] {
                    if (service.exchange != exchange)
                        return;
                    service.state = Dhcp4Bound;
                    if (completion)
                        BootServices->SignalEvent(completion);
                });
            }
            return EFI_SUCCESS;
        };
        // Leaves the active child in place. Start works from Dhcp4Init only, so the child has to
        // call Configure again before the next exchange.
        protocol.Stop = [](EFI_DHCP4_PROTOCOL* self) {
            auto& service = Of<EFI_DHCP4_PROTOCOL, DhcpChild>(self).Service();
            service.state = Dhcp4Stopped;
            service.exchange++;
            return EFI_SUCCESS;
        };
    }
};

// ---- UDP4 ----

struct UdpChild : Child {
    EFI_UDP4_PROTOCOL protocol{};
    void* Interface() override { return &protocol; }
    bool configured = false;
    EFI_UDP4_CONFIG_DATA config{};
    // One receive can wait at a time, unlike on the managed network. Replies that come meanwhile
    // collect in `queued`.
    EFI_UDP4_COMPLETION_TOKEN* receive = nullptr;
    std::vector<Datagram> queued;

    // Hands over one datagram at most, as there is one token. The rest waits for the next Receive,
    // which queues another call of this.
    void Deliver()
    {
        if (!receive || queued.empty())
            return;
        // Detached before completion so that the event's handler can already call Receive with the
        // same token.
        auto* token = std::exchange(receive, nullptr);
        Datagram datagram = std::move(queued.front());
        queued.erase(queued.begin());
        auto* lent = Lent<EFI_UDP4_RECEIVE_DATA>::Make(std::move(datagram.data));
        auto& data = lent->record;
        data.RecycleSignal = lent->RecycleEvent();
        // Seen from the receiver: the source is the remote end and the destination is this child.
        data.UdpSession = {datagram.source, datagram.sourcePort, datagram.destination, datagram.destinationPort};
        data.DataLength = static_cast<uint32_t>(lent->bytes.size());
        data.FragmentCount = 1;
        data.FragmentTable[0] = {data.DataLength, lent->bytes.data()};
        token->Packet.RxData = &data;
        Complete(token->Event, token->Status, EFI_SUCCESS);
    }

    void Abort()
    {
        if (receive)
            Complete(receive->Event, std::exchange(receive, nullptr)->Status, EFI_ABORTED);
    }

    ~UdpChild() override { Abort(); }

    UdpChild() : Child{Kind::Udp4}
    {
        protocol.GetModeData = [](EFI_UDP4_PROTOCOL* self, EFI_UDP4_CONFIG_DATA* config, EFI_IP4_MODE_DATA*,
                                  EFI_MANAGED_NETWORK_CONFIG_DATA*, EFI_SIMPLE_NETWORK_MODE*) {
            auto& child = Of<EFI_UDP4_PROTOCOL, UdpChild>(self);
            if (config)
                *config = child.config;
            return child.configured ? EFI_SUCCESS : EFI_NOT_STARTED;
        };
        protocol.Configure = [](EFI_UDP4_PROTOCOL* self, const EFI_UDP4_CONFIG_DATA* config) {
            auto& child = Of<EFI_UDP4_PROTOCOL, UdpChild>(self);
            if (!config) {
                child.Abort();
                child.queued.clear();
                child.configured = false;
                return EFI_SUCCESS;
            }
            // Settings can change only after a reset with a null configuration.
            if (child.configured)
                return EFI_ALREADY_STARTED;
            child.config = *config;
            // The chosen port goes into the child's own copy, where GetModeData shows it: 49152
            // for the first such child, then 49153.
            if (child.config.StationPort == 0)
                child.config.StationPort = State().nextPort++;
            child.configured = true;
            return EFI_SUCCESS;
        };
        protocol.Routes = [](EFI_UDP4_PROTOCOL* self, bool remove, const EFI_IPv4_ADDRESS* subnet,
                             const EFI_IPv4_ADDRESS* mask, const EFI_IPv4_ADDRESS* gateway) {
            auto& child = Of<EFI_UDP4_PROTOCOL, UdpChild>(self);
            if (!child.configured)
                return EFI_NOT_STARTED;
            // Added routes are recorded on the interface for the test to read; they do not affect
            // where datagrams go. A removal succeeds without changing the record.
            if (!remove)
                child.nic->routes.push_back({*subnet, *mask, *gateway});
            return EFI_SUCCESS;
        };
        protocol.Transmit = [](EFI_UDP4_PROTOCOL* self, EFI_UDP4_COMPLETION_TOKEN* token) {
            auto& child = Of<EFI_UDP4_PROTOCOL, UdpChild>(self);
            if (!child.configured)
                return EFI_NOT_STARTED;
            if (!token || !token->Event || !token->Packet.TxData)
                return EFI_INVALID_PARAMETER;
            const auto& data = *token->Packet.TxData;
            // Both ends come from the child's configuration. The fragments are copied now, so the
            // caller's buffers are not needed for the server's answer.
            Datagram datagram{child.config.StationAddress,
                              child.config.StationPort,
                              child.config.RemoteAddress,
                              child.config.RemotePort,
                              {}};
            for (uint32_t i = 0; i < data.FragmentCount; ++i) {
                const auto* bytes = static_cast<const uint8_t*>(data.FragmentTable[i].FragmentBuffer);
                datagram.data.insert(datagram.data.end(), bytes, bytes + data.FragmentTable[i].FragmentLength);
            }
            // The event is copied but the status is a reference into the token, so the caller must
            // keep the token alive until it completes.
            Later(0, [event = token->Event, &status = token->Status] { Complete(event, status, EFI_SUCCESS); });
            if (child.nic->udpServer) {
                // The server's reply function keeps the handle and not the child, since it may be
                // called after the child is destroyed. Each call queues one more reply, so a
                // server can answer a datagram several times or not at all.
                const EFI_HANDLE handle = child.handle;
                child.nic->udpServer(datagram, [handle, datagram](std::vector<uint8_t> reply, uint64_t delay) {
                    Later(delay, [handle, datagram, reply = std::move(reply)]() mutable {
                        auto* found = Find<UdpChild>(handle, Kind::Udp4);
                        if (!found || !found->configured)
                            return;
                        auto& child = *found;
                        // The ends are swapped: the reply comes from the address and port to which
                        // the request went. It is queued first and then delivered, so it waits if
                        // no receive is pending.
                        child.queued.push_back({datagram.destination, datagram.destinationPort, datagram.source,
                                                datagram.sourcePort, std::move(reply)});
                        child.Deliver();
                    });
                });
            }
            return EFI_SUCCESS;
        };
        protocol.Receive = [](EFI_UDP4_PROTOCOL* self, EFI_UDP4_COMPLETION_TOKEN* token) {
            auto& child = Of<EFI_UDP4_PROTOCOL, UdpChild>(self);
            if (!child.configured)
                return EFI_NOT_STARTED;
            if (!token || !token->Event)
                return EFI_INVALID_PARAMETER;
            if (child.receive)
                return EFI_ACCESS_DENIED;
            child.receive = token;
            Later(0, [handle = child.handle] {
                if (auto* found = Find<UdpChild>(handle, Kind::Udp4))
                    found->Deliver();
            });
            return EFI_SUCCESS;
        };
        protocol.Cancel = [](EFI_UDP4_PROTOCOL* self, EFI_UDP4_COMPLETION_TOKEN* token) {
            auto& child = Of<EFI_UDP4_PROTOCOL, UdpChild>(self);
            // A null token matches whichever receive is waiting. Transmits cannot be cancelled
            // here and give EFI_NOT_FOUND.
            if (!child.receive || (token && token != child.receive))
                return EFI_NOT_FOUND;
            child.Abort();
            return EFI_SUCCESS;
        };
        protocol.Poll = [](EFI_UDP4_PROTOCOL*) { return Poll(); };
    }
};

// ---- TCP4 ----

struct TcpChild : Child {
    EFI_TCP4_PROTOCOL protocol{};
    void* Interface() override { return &protocol; }
    bool configured = false;
    EFI_TCP4_CONFIG_DATA config{};
    EFI_TCP4_OPTION options{};
    EFI_TCP4_CONNECTION_STATE state = Tcp4StateClosed;
    // Set only once a connect has been accepted. Queued work holds weak references where it must
    // not keep a connection alive that the client has dropped.
    std::shared_ptr<TcpConnection> connection;
    EFI_TCP4_CONNECTION_TOKEN* connecting = nullptr;
    EFI_TCP4_IO_TOKEN* receive = nullptr;
    // Raised by Abort, so that a connect or close queued before a reset can tell that it is out of
    // date.
    size_t generation = 0;

    // Called for each new receive and each arrival. Waiting bytes come first and the end of the
    // stream after them, so data sent before a Close is still read before EFI_CONNECTION_FIN. With
    // neither, the token goes on waiting.
    void TryReceive()
    {
        if (!receive || !connection)
            return;
        auto& data = *receive->Packet.RxData;
        if (!connection->toClient.empty()) {
            size_t copied = 0;
            for (uint32_t i = 0; i < data.FragmentCount; ++i) {
                auto& fragment = data.FragmentTable[i];
                size_t filled = 0;
                // Pieces need not match fragments. With pieces of 3 and 5 bytes and a fragment of
                // 6, the first piece is used up and removed, then 3 bytes of the second are
                // copied; readAt is left at 3, with 2 bytes for the next fragment or receive.
                while (filled < fragment.FragmentLength && !connection->toClient.empty()) {
                    const auto& piece = connection->toClient.front();
                    const size_t count =
                        std::min<size_t>(fragment.FragmentLength - filled, piece.size() - connection->readAt);
                    std::memcpy(static_cast<uint8_t*>(fragment.FragmentBuffer) + filled,
                                piece.data() + connection->readAt, count);
                    filled += count;
                    connection->readAt += count;
                    if (connection->readAt == piece.size()) {
                        connection->toClient.pop_front();
                        connection->readAt = 0;
                    }
                }
                // The capacity is overwritten with the count received, which is 0 for a fragment
                // that was not reached. A caller that reuses the token has to set its lengths
                // again.
                fragment.FragmentLength = static_cast<uint32_t>(filled);
                copied += filled;
            }
            data.DataLength = static_cast<uint32_t>(copied);
            auto* token = std::exchange(receive, nullptr);
            Complete(token->CompletionToken.Event, token->CompletionToken.Status, EFI_SUCCESS);
        } else if (connection->reset || connection->finished) {
            auto* token = std::exchange(receive, nullptr);
            Complete(token->CompletionToken.Event, token->CompletionToken.Status,
                     connection->reset ? EFI_CONNECTION_RESET : EFI_CONNECTION_FIN);
        }
    }

    void Abort()
    {
        generation++;
        if (connecting)
            Complete(connecting->CompletionToken.Event, std::exchange(connecting, nullptr)->CompletionToken.Status,
                     EFI_ABORTED);
        if (receive)
            Complete(receive->CompletionToken.Event, std::exchange(receive, nullptr)->CompletionToken.Status,
                     EFI_ABORTED);
        // Tells the test's side, which may hold the connection longer than the child does.
        if (connection)
            connection->closedByClient = true;
        connection.reset();
        state = Tcp4StateClosed;
    }

    ~TcpChild() override { Abort(); }

    TcpChild() : Child{Kind::Tcp4}
    {
        protocol.GetModeData = [](EFI_TCP4_PROTOCOL* self, EFI_TCP4_CONNECTION_STATE* state,
                                  EFI_TCP4_CONFIG_DATA* config, EFI_IP4_MODE_DATA*, EFI_MANAGED_NETWORK_CONFIG_DATA*,
                                  EFI_SIMPLE_NETWORK_MODE*) {
            auto& child = Of<EFI_TCP4_PROTOCOL, TcpChild>(self);
            if (state)
                *state = child.state;
            if (config)
                *config = child.config;
            return child.configured ? EFI_SUCCESS : EFI_NOT_STARTED;
        };
        protocol.Configure = [](EFI_TCP4_PROTOCOL* self, const EFI_TCP4_CONFIG_DATA* config) {
            auto& child = Of<EFI_TCP4_PROTOCOL, TcpChild>(self);
            if (!config) {
                child.Abort();
                child.configured = false;
                return EFI_SUCCESS;
            }
            if (child.configured)
                return EFI_ACCESS_DENIED;
            child.config = *config;
            if (config->ControlOption)
                child.options = *config->ControlOption;
            // The options were copied, and the kept configuration points to that copy, so
            // GetModeData never hands out a pointer into the caller's memory.
            child.config.ControlOption = &child.options;
            child.configured = true;
            return EFI_SUCCESS;
        };
        protocol.Routes = [](EFI_TCP4_PROTOCOL* self, bool remove, const EFI_IPv4_ADDRESS* subnet,
                             const EFI_IPv4_ADDRESS* mask, const EFI_IPv4_ADDRESS* gateway) {
            auto& child = Of<EFI_TCP4_PROTOCOL, TcpChild>(self);
            if (!child.configured)
                return EFI_NOT_STARTED;
            if (!remove)
                child.nic->routes.push_back({*subnet, *mask, *gateway});
            return EFI_SUCCESS;
        };
        protocol.Connect = [](EFI_TCP4_PROTOCOL* self, EFI_TCP4_CONNECTION_TOKEN* token) {
            auto& child = Of<EFI_TCP4_PROTOCOL, TcpChild>(self);
            if (!child.configured)
                return EFI_NOT_STARTED;
            if (!token || !token->CompletionToken.Event)
                return EFI_INVALID_PARAMETER;
            if (child.state != Tcp4StateClosed)
                return EFI_ACCESS_DENIED;
            // Made before the server decides, so that its callback can set handlers on it or send
            // at once. The child gets it only on acceptance.
            auto connection = std::make_shared<TcpConnection>();
            const auto& point = child.config.AccessPoint;
            const TcpListen listen = child.nic->tcpServer
                                         ? child.nic->tcpServer(point.RemoteAddress, point.RemotePort, *connection)
                                         : TcpListen::Silent;
            child.state = Tcp4StateSynSent;
            child.connecting = token;
            // The timeout is in seconds: 5 gives 5,000 milliseconds before EFI_TIMEOUT. The
            // 1000ull makes the product 64 bits wide. An acceptance or refusal takes one
            // millisecond.
            const uint64_t delay = listen == TcpListen::Silent ? child.options.ConnectionTimeout * 1000ull : 1;
            // Holds the connection by a shared pointer, since until acceptance nothing else here
            // owns it.
            Later(delay, [handle = child.handle, listen, connection, generation = child.generation] {
                auto* found = Find<TcpChild>(handle, Kind::Tcp4);
                // A child that is gone, has been reset or has no connect waiting is left alone.
                if (!found || found->generation != generation || !found->connecting)
                    return;
                auto& child = *found;
                auto* pending = std::exchange(child.connecting, nullptr);
                if (listen != TcpListen::Accept) {
                    child.state = Tcp4StateClosed;
                    Complete(pending->CompletionToken.Event, pending->CompletionToken.Status,
                             listen == TcpListen::Refuse ? EFI_CONNECTION_REFUSED : EFI_TIMEOUT);
                    return;
                }
                child.state = Tcp4StateEstablished;
                child.connection = connection;
                // The function is stored in the connection itself, so a shared pointer here would
                // keep the connection alive for ever. Comparing with the child's present
                // connection keeps late data of an old one from completing a receive on its
                // successor.
                connection->arrived = [handle, weak = std::weak_ptr{connection}] {
                    auto* owner = Find<TcpChild>(handle, Kind::Tcp4);
                    if (owner && !weak.expired() && owner->connection == weak.lock())
                        owner->TryReceive();
                };
                Complete(pending->CompletionToken.Event, pending->CompletionToken.Status, EFI_SUCCESS);
            });
            return EFI_SUCCESS;
        };
        protocol.Transmit = [](EFI_TCP4_PROTOCOL* self, EFI_TCP4_IO_TOKEN* token) {
            auto& child = Of<EFI_TCP4_PROTOCOL, TcpChild>(self);
            if (!child.configured)
                return EFI_NOT_STARTED;
            if (!token || !token->CompletionToken.Event || !token->Packet.TxData)
                return EFI_INVALID_PARAMETER;
            if (!child.connection || child.state != Tcp4StateEstablished)
                return EFI_NOT_STARTED;
            // Failures of the remote side are reported by the call itself, and the token is then
            // left uncompleted.
            if (child.connection->reset)
                return EFI_CONNECTION_RESET;
            if (child.connection->finished)
                return EFI_ACCESS_DENIED;
            const auto& data = *token->Packet.TxData;
            for (uint32_t i = 0; i < data.FragmentCount; ++i) {
                const auto* bytes = static_cast<const uint8_t*>(data.FragmentTable[i].FragmentBuffer);
                child.connection->received.insert(child.connection->received.end(), bytes,
                                                  bytes + data.FragmentTable[i].FragmentLength);
            }
            Later(0, [event = token->CompletionToken.Event, &status = token->CompletionToken.Status] {
                Complete(event, status, EFI_SUCCESS);
            });
            // Comes a millisecond later, so the transmit has completed before the server can
            // react. It runs once per transmit and is skipped if the connection has been dropped.
            Later(1, [weak = std::weak_ptr{child.connection}] {
                if (auto connection = weak.lock(); connection && connection->onData)
                    connection->onData(*connection);
            });
            return EFI_SUCCESS;
        };
        protocol.Receive = [](EFI_TCP4_PROTOCOL* self, EFI_TCP4_IO_TOKEN* token) {
            auto& child = Of<EFI_TCP4_PROTOCOL, TcpChild>(self);
            if (!child.configured)
                return EFI_NOT_STARTED;
            if (!token || !token->CompletionToken.Event || !token->Packet.RxData)
                return EFI_INVALID_PARAMETER;
            if (!child.connection)
                return EFI_NOT_STARTED;
            // The end of the stream is reported directly only when no bytes are left to read;
            // otherwise the receive is accepted and gets the bytes.
            if (child.connection->toClient.empty() && child.connection->reset)
                return EFI_CONNECTION_RESET;
            if (child.connection->toClient.empty() && child.connection->finished)
                return EFI_CONNECTION_FIN;
            if (child.receive)
                return EFI_ACCESS_DENIED;
            child.receive = token;
            Later(0, [handle = child.handle] {
                if (auto* found = Find<TcpChild>(handle, Kind::Tcp4))
                    found->TryReceive();
            });
            return EFI_SUCCESS;
        };
        protocol.Close = [](EFI_TCP4_PROTOCOL* self, EFI_TCP4_CLOSE_TOKEN* token) {
            auto& child = Of<EFI_TCP4_PROTOCOL, TcpChild>(self);
            if (!child.configured || !child.connection)
                return EFI_NOT_STARTED;
            if (!token || !token->CompletionToken.Event)
                return EFI_INVALID_PARAMETER;
            // Visible to the server at once, while the child's own state changes with the queued
            // action a millisecond later.
            child.connection->closedByClient = true;
            Later(1, [handle = child.handle, token, generation = child.generation] {
                auto* found = Find<TcpChild>(handle, Kind::Tcp4);
                // After a reset in between, Abort has already released the connection, so there is
                // nothing left to close.
                if (!found || found->generation != generation)
                    return;
                auto& child = *found;
                if (child.receive)
                    Complete(child.receive->CompletionToken.Event,
                             std::exchange(child.receive, nullptr)->CompletionToken.Status, EFI_CONNECTION_FIN);
                // The child stays configured and its state returns to closed, so it can connect
                // again.
                child.connection.reset();
                child.state = Tcp4StateClosed;
                Complete(token->CompletionToken.Event, token->CompletionToken.Status, EFI_SUCCESS);
            });
            return EFI_SUCCESS;
        };
        // Null matches whatever is waiting. A receive needs a connection and a connect exists only
        // before there is one, so the two do not wait together.
        protocol.Cancel = [](EFI_TCP4_PROTOCOL* self, EFI_TCP4_COMPLETION_TOKEN* token) {
            auto& child = Of<EFI_TCP4_PROTOCOL, TcpChild>(self);
            if (child.receive && (!token || &child.receive->CompletionToken == token)) {
                Complete(child.receive->CompletionToken.Event,
                         std::exchange(child.receive, nullptr)->CompletionToken.Status, EFI_ABORTED);
                return EFI_SUCCESS;
            }
            if (child.connecting && (!token || &child.connecting->CompletionToken == token)) {
                child.state = Tcp4StateClosed;
                Complete(child.connecting->CompletionToken.Event,
                         std::exchange(child.connecting, nullptr)->CompletionToken.Status, EFI_ABORTED);
                return EFI_SUCCESS;
            }
            return EFI_NOT_FOUND;
        };
        protocol.Poll = [](EFI_TCP4_PROTOCOL*) { return Poll(); };
    }
};

// ---- Service bindings ----

struct Binding {
    // Must stay the first member: CreateChild and DestroyChild get a pointer to it and cast that
    // to the whole Binding.
    EFI_SERVICE_BINDING_PROTOCOL protocol;
    NetworkInterface* nic;
    const EFI_GUID* childProtocol;
    std::unique_ptr<Child> (*make)();
    void* (*interfaceOf)(Child&);
};

template <typename ChildType>
Binding MakeBinding(NetworkInterface& nic, const EFI_GUID& guid)
{
    // The child's type is known only to `make` and `interfaceOf`; CreateChild and DestroyChild
    // work through these two and through `nic`.
    Binding binding{};
    binding.nic = &nic;
    binding.childProtocol = &guid;
    binding.make = [] { return std::unique_ptr<Child>{new ChildType}; };
    binding.interfaceOf = [](Child& child) -> void* { return &static_cast<ChildType&>(child).protocol; };
    binding.protocol.CreateChild = [](EFI_SERVICE_BINDING_PROTOCOL* self, EFI_HANDLE* handle) {
        auto& owner = *reinterpret_cast<Binding*>(self);
        if (!handle)
            return EFI_INVALID_PARAMETER;
        auto child = owner.make();
        child->nic = owner.nic;
        // Null asks for a new handle, so a child never joins a handle that the caller passes in.
        EFI_HANDLE made = nullptr;
        const EFI_STATUS status = BootServices->InstallProtocolInterface(
            &made, owner.childProtocol, EFI_NATIVE_INTERFACE, owner.interfaceOf(*child));
        // The child is still owned by the local pointer here, so a failed installation frees it
        // and leaves no entry in the map.
        if (EFI_ERROR(status))
            return status;
        child->handle = made;
        State().children[made] = std::move(child);
        *handle = made;
        return EFI_SUCCESS;
    };
    binding.protocol.DestroyChild = [](EFI_SERVICE_BINDING_PROTOCOL* self, EFI_HANDLE handle) {
        auto& owner = *reinterpret_cast<Binding*>(self);
        const auto found = State().children.find(handle);
        // A child can be destroyed only through a binding of the interface on which it was made.
        if (found == State().children.end() || found->second->nic != owner.nic)
            return EFI_INVALID_PARAMETER;
        BootServices->UninstallProtocolInterface(handle, owner.childProtocol, owner.interfaceOf(*found->second));
        // The entry is erased before the child is destroyed. Its destructor can abort tokens and
        // signal events, and their handlers must no longer find the child or meet a map entry that
        // is half gone.
        auto child = std::move(found->second);
        State().children.erase(found);
        child.reset();
        return EFI_SUCCESS;
    };
    return binding;
}

struct InterfaceBindings {
    Binding mnp, ip4, dhcp4, udp4, tcp4;
};

// Lets queued work finish for drivers that wait on events and never call Poll.
void StackTimer(EFI_EVENT, void*)
{
    RunDue();
}

} // namespace

void TcpConnection::Send(std::vector<uint8_t> bytes, uint64_t delayMilliseconds)
{
    // Does nothing if the connection is gone when the bytes come due. It needs a connection owned
    // by a shared pointer, as Connect makes it.
    Later(delayMilliseconds, [weak = weak_from_this(), bytes = std::move(bytes)]() mutable {
        if (auto self = weak.lock()) {
            if (!bytes.empty())
                self->toClient.push_back(std::move(bytes));
            // Unset until the connect is accepted. Bytes that a server sends with no delay from
            // its listen callback simply wait in toClient for the first Receive.
            if (self->arrived)
                self->arrived();
        }
    });
}

// Ends the stream from the remote side. Unread bytes stay readable, and a receive that waits
// without any completes with EFI_CONNECTION_FIN.
void TcpConnection::Close(uint64_t delayMilliseconds)
{
    Later(delayMilliseconds, [weak = weak_from_this()] {
        if (auto self = weak.lock()) {
            self->finished = true;
            if (self->arrived)
                self->arrived();
        }
    });
}

// Acts at once, without the scheduler, and discards unread bytes, so a waiting receive completes
// with EFI_CONNECTION_RESET. `readAt` is an offset into the first piece and has to go back to 0
// with it.
void TcpConnection::Reset()
{
    reset = true;
    toClient.clear();
    readAt = 0;
    if (arrived)
        arrived();
}

void NetworkInterface::InjectFrame(Frame frame, uint64_t delayMilliseconds)
{
    if (frame.size() < MediaHeaderSize)
        Fatal("a frame without its Ethernet header");
    Later(delayMilliseconds, [this, frame = std::move(frame)] {
        // Each configured child of this interface whose filter matches gets its own copy. Nothing
        // is kept for children that are configured later.
        for (auto& [handle, child] : State().children) {
            auto* mnp = child->kind == Kind::Mnp ? static_cast<MnpChild*>(child.get()) : nullptr;
            if (mnp && mnp->nic == this && mnp->Accepts(frame)) {
                mnp->queued.push_back(frame);
                mnp->Deliver();
            }
        }
    });
}

NetworkInterface& AddNetworkInterface(std::array<uint8_t, 6> mac)
{
    auto& nic = State().interfaces.emplace_back();
    nic.mac = mac;
    // Not freed here, because the installed protocols are pointers into this object.
    auto* bindings = new InterfaceBindings{
        MakeBinding<MnpChild>(nic, EFI_MANAGED_NETWORK_PROTOCOL::Guid),
        MakeBinding<Ip4Child>(nic, EFI_IP4_PROTOCOL::Guid),
        MakeBinding<DhcpChild>(nic, EFI_DHCP4_PROTOCOL::Guid),
        MakeBinding<UdpChild>(nic, EFI_UDP4_PROTOCOL::Guid),
        MakeBinding<TcpChild>(nic, EFI_TCP4_PROTOCOL::Guid),
    };
    BootServices->InstallMultipleProtocolInterfaces(
        &nic.handle, &EFI_MANAGED_NETWORK_SERVICE_BINDING_PROTOCOL_GUID, &bindings->mnp,
        &EFI_IP4_SERVICE_BINDING_PROTOCOL_GUID, &bindings->ip4, &EFI_DHCP4_SERVICE_BINDING_PROTOCOL_GUID,
        &bindings->dhcp4, &EFI_UDP4_SERVICE_BINDING_PROTOCOL_GUID, &bindings->udp4,
        &EFI_TCP4_SERVICE_BINDING_PROTOCOL_GUID, &bindings->tcp4, nullptr);
    // One timer serves all interfaces, so only the first one creates it. The period counts units
    // of 100 nanoseconds: 10,000 make one millisecond.
    if (!Work().timer) {
        BootServices->CreateEvent(EVT_TIMER | EVT_NOTIFY_SIGNAL, TPL_CALLBACK, StackTimer, nullptr, &Work().timer);
        BootServices->SetTimer(Work().timer, TimerPeriodic, 10'000);
    }
    return nic;
}

// Children created and not yet destroyed, on all interfaces; 0 once a driver has cleaned up.
size_t LiveNetworkChildren()
{
    return State().children.size();
}

size_t UnrecycledReceives()
{
    return State().unrecycled;
}

} // namespace sim
