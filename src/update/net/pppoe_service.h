// The PPPoE service of one Ethernet interface: discovery of the access concentrator, the session frames through the
// managed network, and the PPP link that runs in them.
#pragma once

#include "common/event.h"
#include "uefi/managed_network.h"
#include "update/net/net_client.h"
#include "update/net/ppp_link.h"

enum class PppoeState : uint16_t { Idle, PadiSent, PadrSent, Session, EndedByPeer };

enum class PppoeFailure : uint16_t { None, Discovery, Lcp, Pap, Chap, Ipcp };

struct PPPOE_PEER {
    MacAddress ServerAddress;
    MacAddress ClientAddress;
    uint16_t SessionId;
};

constexpr size_t DiscoveryRetries = 5;
constexpr uint64_t DiscoveryTimerMilliseconds = 500;
// The timer's ticks between resends of unanswered PPP requests.
constexpr uint32_t ResendTicks = 6;

struct PPPOE_SERVICE {
    NetworkChild mnpChild;
    NetworkChild ip4Child;
    EFI_MANAGED_NETWORK_PROTOCOL* mnp;
    EFI_SIMPLE_NETWORK_MODE networkMode;
    EFI_HANDLE imageHandle;
    EFI_MANAGED_NETWORK_CONFIG_DATA mnpConfiguration;
    EFI_MANAGED_NETWORK_COMPLETION_TOKEN receiveToken;
    bool receivePosted;
    Event timer;
    volatile PppoeState state;
    volatile PppoeFailure failure;
    uint32_t PPPOEHostUniq;
    uint32_t sessionFrames;
    uint32_t timerTicks;
    size_t transmitsInFlight;
    PPPOE_PEER peer;
    PPP_LINK link;
    PPPOE_CONFIG* configuration;
};

EFI_STATUS PPPOE_Locate_Handles(VELK_PPPOE_PROTOCOL*, size_t* count, EFI_HANDLE** handles);
EFI_STATUS PPPOE_Start(VELK_PPPOE_PROTOCOL*, EFI_HANDLE controller, PPPOE_SERVICE** service, PPPOE_CONFIG* config);
EFI_STATUS PPPOE_Discovery_Phase(VELK_PPPOE_PROTOCOL*, PPPOE_SERVICE* service);
EFI_STATUS PPPOE_Session_Phase(VELK_PPPOE_PROTOCOL*, PPPOE_SERVICE* service, EFI_IPv4_ADDRESS* localAddress,
                               EFI_IPv4_ADDRESS* dnsAddress);
EFI_STATUS PPPOE_Stop(VELK_PPPOE_PROTOCOL*, PPPOE_SERVICE* service);

// Shared with the session phase.
EFI_STATUS PPPOE_Configure_Mnp(PPPOE_SERVICE& service, uint16_t etherType);
void PPPOETerminate(PPPOE_SERVICE& service);
void PPPOE_Stop_Receiving(PPPOE_SERVICE& service);

// One frame as the managed network delivered it, rebuilt whole.
void Receive_PPPOE_Frame(PPPOE_SERVICE& service, ByteSpan frame);
