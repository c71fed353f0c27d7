/*
 * Puts a small record in front of each network interface's current configuration protocol and
 * answers the older protocol's calls from it. A protocol notification and one direct call at
 * installation run the same routine, which takes a table slot for each interface not yet served.
 * Start and Stop only keep track of the caller's event and change no address; a data request reads
 * the address anew.
 */
#include "board/drivers/ip4_config.h"

#include "common/debug.h"
#include "common/event.h"
#include "common/pool.h"
#include "common/services.h"
#include "uefi/ip4_config.h"
#include "uefi/ip4_config2.h"

#include <cstring>

namespace board {
namespace {

// One per interface; the protocol record comes first, so that the interface pointer is the record's.
struct StandIn {
    EFI_IP4_CONFIG_PROTOCOL protocol;
    EFI_IP4_CONFIG2_PROTOCOL* current;
    EFI_EVENT doneEvent;
};

// The firmware holds pointers into this table once a record is installed, so used slots are
// neither moved nor given back. Interfaces beyond the eighth are not served.
constexpr size_t StandInCapacity = 8;
StandIn StandIns[StandInCapacity];
size_t StandInCount = 0;
Event InterfaceNotify;

// Valid only while protocol is the first member of StandIn. Callers check for null first.
StandIn& Of(EFI_IP4_CONFIG_PROTOCOL* protocol)
{
    return *reinterpret_cast<StandIn*>(protocol);
}

// The interface's address as the current protocol reports it; EFI_NOT_READY while it has none.
EFI_STATUS ReadInterface(EFI_IP4_CONFIG2_PROTOCOL* current, EFI_IP4_CONFIG2_INTERFACE_INFO& info)
{
    // The first read tries the bare record. If that is too small, GetData has put the needed size
    // in size, and the second read uses a buffer of that length.
    size_t size = sizeof(info);
    EFI_STATUS status = current->GetData(current, Ip4Config2DataTypeInterfaceInfo, &size, &info);
    if (status == EFI_BUFFER_TOO_SMALL) {
        // The routes follow the record; only the record is kept.
        void* whole = AllocZeroedPool(size);
        if (!whole)
            return EFI_OUT_OF_RESOURCES;
        status = current->GetData(current, Ip4Config2DataTypeInterfaceInfo, &size, whole);
        if (!EFI_ERROR(status))
            std::memcpy(&info, whole, sizeof(info));
        FreePoolBuffer(whole);
    }
    if (EFI_ERROR(status))
        return status;
    return info.StationAddress == EFI_IPv4_ADDRESS{} ? EFI_NOT_READY : EFI_SUCCESS;
}

EFI_STATUS Start(EFI_IP4_CONFIG_PROTOCOL* protocol, EFI_EVENT doneEvent, EFI_EVENT)
{
    if (!protocol || !doneEvent)
        return EFI_INVALID_PARAMETER;
    StandIn& standIn = Of(protocol);
    if (standIn.doneEvent)
        return EFI_ALREADY_STARTED;
    // The stored event also marks the interface as started. It is set before the signal, so that a
    // notification run by the signal can already call Stop.
    standIn.doneEvent = doneEvent;
    // The configuration that the interface has, whether fixed or leased, is the one that is done.
    EFI_IP4_CONFIG2_INTERFACE_INFO info{};
    if (!EFI_ERROR(ReadInterface(standIn.current, info)))
        BootServices->SignalEvent(doneEvent);
    return EFI_SUCCESS;
}

EFI_STATUS Stop(EFI_IP4_CONFIG_PROTOCOL* protocol)
{
    if (!protocol)
        return EFI_INVALID_PARAMETER;
    StandIn& standIn = Of(protocol);
    if (!standIn.doneEvent)
        return EFI_NOT_STARTED;
    standIn.doneEvent = nullptr;
    return EFI_SUCCESS;
}

EFI_STATUS GetData(EFI_IP4_CONFIG_PROTOCOL* protocol, size_t* size, EFI_IP4_IPCONFIG_DATA* data)
{
    if (!protocol || !size)
        return EFI_INVALID_PARAMETER;
    EFI_IP4_CONFIG2_INTERFACE_INFO info{};
    const EFI_STATUS status = ReadInterface(Of(protocol).current, info);
    if (EFI_ERROR(status))
        return status;
    // A caller may ask with size 0 to learn the size needed. An interface without an address has
    // already returned EFI_NOT_READY by then. The data given names no routes, since ReadInterface
    // keeps only the record.
    if (*size < sizeof(EFI_IP4_IPCONFIG_DATA) || !data) {
        *size = sizeof(EFI_IP4_IPCONFIG_DATA);
        return EFI_BUFFER_TOO_SMALL;
    }
    *data = {info.StationAddress, info.SubnetMask, 0, nullptr};
    *size = sizeof(EFI_IP4_IPCONFIG_DATA);
    return EFI_SUCCESS;
}

void ServeInterfaces(EFI_EVENT, void*)
{
    for (EFI_HANDLE handle : LocateHandles(EFI_IP4_CONFIG2_PROTOCOL::Guid)) {
        // Each pass walks all interfaces, so those that already carry the older protocol are
        // skipped, whoever installed it.
        if (HandleProtocol<EFI_IP4_CONFIG_PROTOCOL>(handle) || StandInCount == StandInCapacity)
            continue;
        StandIn& standIn = StandIns[StandInCount];
        standIn = {{Start, Stop, GetData}, HandleProtocol<EFI_IP4_CONFIG2_PROTOCOL>(handle), nullptr};
        // On failure the count stays as it is, and the next interface reuses the slot.
        if (!standIn.current || EFI_ERROR(InstallProtocol(handle, EFI_IP4_CONFIG_PROTOCOL::Guid, &standIn.protocol)))
            continue;
        ++StandInCount;
        PrintDebugMessage("Board: IPv4 configuration served on interface %u\n", static_cast<uint32_t>(StandInCount));
    }
}

} // namespace

void InstallIp4ConfigStandIn()
{
    // Registered before the direct pass, so that no interface arriving in between is missed. If it
    // fails, the interfaces already present are still served.
    if (EFI_ERROR(InterfaceNotify.CreateProtocolNotify(EFI_IP4_CONFIG2_PROTOCOL::Guid, ServeInterfaces)))
        PrintDebugMessage("Board: no IPv4 configuration stand-in\n");
    ServeInterfaces(nullptr, nullptr);
}

} // namespace board
