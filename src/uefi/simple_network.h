// The simple network protocol: a network card's frames, under the managed network.
#pragma once

#include "uefi/network.h"

struct EFI_SIMPLE_NETWORK_PROTOCOL {
    static constexpr EFI_GUID Guid = "A19832B9-AC25-11D3-9A2D-0090273FC14D"_guid;

    uint64_t Revision;
    void* Start;
    void* Stop;
    void* Initialize;
    void* Reset;
    void* Shutdown;
    void* ReceiveFilters;
    void* StationAddress;
    void* Statistics;
    void* MCastIpToMac;
    void* NvData;
    // A transmitted buffer comes back here once the card is done with it.
    EFI_STATUS (*GetStatus)(EFI_SIMPLE_NETWORK_PROTOCOL*, uint32_t* interruptStatus, void** transmitBuffer);
    // With a header size of 0 the buffer holds the whole frame; otherwise the card writes the header into its first
    // bytes from the addresses and the protocol.
    EFI_STATUS(*Transmit)
    (EFI_SIMPLE_NETWORK_PROTOCOL*, size_t headerSize, size_t bufferSize, void* buffer, EFI_MAC_ADDRESS* source,
     EFI_MAC_ADDRESS* destination, uint16_t* protocol);
    EFI_STATUS(*Receive)
    (EFI_SIMPLE_NETWORK_PROTOCOL*, size_t* headerSize, size_t* bufferSize, void* buffer, EFI_MAC_ADDRESS* source,
     EFI_MAC_ADDRESS* destination, uint16_t* protocol);
    EFI_EVENT WaitForPacket;
    EFI_SIMPLE_NETWORK_MODE* Mode;
};
static_assert(sizeof(EFI_SIMPLE_NETWORK_PROTOCOL) == 128);
