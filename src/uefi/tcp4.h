// The TCPv4 protocol of one child of a network interface: one connection.
#pragma once

#include "uefi/ip4.h"
#include "uefi/managed_network.h"

enum EFI_TCP4_CONNECTION_STATE : uint32_t {
    Tcp4StateClosed,
    Tcp4StateListen,
    Tcp4StateSynSent,
    Tcp4StateSynReceived,
    Tcp4StateEstablished,
    Tcp4StateFinWait1,
    Tcp4StateFinWait2,
    Tcp4StateClosing,
    Tcp4StateTimeWait,
    Tcp4StateCloseWait,
    Tcp4StateLastAck,
};

struct EFI_TCP4_OPTION {
    uint32_t ReceiveBufferSize;
    uint32_t SendBufferSize;
    uint32_t MaxSynBackLog;
    uint32_t ConnectionTimeout;
    uint32_t DataRetries;
    uint32_t FinTimeout;
    uint32_t TimeWaitTimeout;
    uint32_t KeepAliveProbes;
    uint32_t KeepAliveTime;
    uint32_t KeepAliveInterval;
    bool EnableNagle;
    bool EnableTimeStamp;
    bool EnableWindowScaling;
    bool EnableSelectiveAck;
    bool EnablePathMtuDiscovery;
};

struct EFI_TCP4_ACCESS_POINT {
    bool UseDefaultAddress;
    EFI_IPv4_ADDRESS StationAddress;
    EFI_IPv4_ADDRESS SubnetMask;
    uint16_t StationPort;
    EFI_IPv4_ADDRESS RemoteAddress;
    uint16_t RemotePort;
    bool ActiveFlag;
};
static_assert(sizeof(EFI_TCP4_ACCESS_POINT) == 20);

struct EFI_TCP4_CONFIG_DATA {
    uint8_t TypeOfService;
    uint8_t TimeToLive;
    EFI_TCP4_ACCESS_POINT AccessPoint;
    EFI_TCP4_OPTION* ControlOption;
};

struct EFI_TCP4_COMPLETION_TOKEN {
    EFI_EVENT Event;
    EFI_STATUS Status;
};

struct EFI_TCP4_CONNECTION_TOKEN {
    EFI_TCP4_COMPLETION_TOKEN CompletionToken;
};

struct EFI_TCP4_LISTEN_TOKEN {
    EFI_TCP4_COMPLETION_TOKEN CompletionToken;
    EFI_HANDLE NewChildHandle;
};

struct EFI_TCP4_FRAGMENT_DATA {
    uint32_t FragmentLength;
    void* FragmentBuffer;
};

struct EFI_TCP4_RECEIVE_DATA {
    bool UrgentFlag;
    uint32_t DataLength;
    uint32_t FragmentCount;
    EFI_TCP4_FRAGMENT_DATA FragmentTable[1];
};

struct EFI_TCP4_TRANSMIT_DATA {
    bool Push;
    bool Urgent;
    uint32_t DataLength;
    uint32_t FragmentCount;
    EFI_TCP4_FRAGMENT_DATA FragmentTable[1];
};

struct EFI_TCP4_IO_TOKEN {
    EFI_TCP4_COMPLETION_TOKEN CompletionToken;
    union {
        EFI_TCP4_RECEIVE_DATA* RxData;
        EFI_TCP4_TRANSMIT_DATA* TxData;
    } Packet;
};

struct EFI_TCP4_CLOSE_TOKEN {
    EFI_TCP4_COMPLETION_TOKEN CompletionToken;
    bool AbortOnClose;
};

struct EFI_TCP4_PROTOCOL {
    static constexpr EFI_GUID Guid = "65530BC7-A359-410F-B010-5AADC7EC2B62"_guid;

    EFI_STATUS(*GetModeData)
    (EFI_TCP4_PROTOCOL*, EFI_TCP4_CONNECTION_STATE* state, EFI_TCP4_CONFIG_DATA* config, EFI_IP4_MODE_DATA* ip,
     EFI_MANAGED_NETWORK_CONFIG_DATA* network, EFI_SIMPLE_NETWORK_MODE* interface);
    EFI_STATUS (*Configure)(EFI_TCP4_PROTOCOL*, const EFI_TCP4_CONFIG_DATA* config);
    EFI_STATUS(*Routes)
    (EFI_TCP4_PROTOCOL*, bool deleteRoute, const EFI_IPv4_ADDRESS* subnet, const EFI_IPv4_ADDRESS* mask,
     const EFI_IPv4_ADDRESS* gateway);
    EFI_STATUS (*Connect)(EFI_TCP4_PROTOCOL*, EFI_TCP4_CONNECTION_TOKEN* token);
    EFI_STATUS (*Accept)(EFI_TCP4_PROTOCOL*, EFI_TCP4_LISTEN_TOKEN* token);
    EFI_STATUS (*Transmit)(EFI_TCP4_PROTOCOL*, EFI_TCP4_IO_TOKEN* token);
    EFI_STATUS (*Receive)(EFI_TCP4_PROTOCOL*, EFI_TCP4_IO_TOKEN* token);
    EFI_STATUS (*Close)(EFI_TCP4_PROTOCOL*, EFI_TCP4_CLOSE_TOKEN* token);
    EFI_STATUS (*Cancel)(EFI_TCP4_PROTOCOL*, EFI_TCP4_COMPLETION_TOKEN* token);
    EFI_STATUS (*Poll)(EFI_TCP4_PROTOCOL*);
};
