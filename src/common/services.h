// The firmware's service tables, and typed access to its protocol database.
#pragma once

#include "common/vector.h"
#include "uefi/system_table.h"

extern EFI_HANDLE ImageHandle;
extern EFI_SYSTEM_TABLE* SystemTable;
extern EFI_BOOT_SERVICES* BootServices;
extern EFI_RUNTIME_SERVICES* RuntimeServices;

void KeepServiceTables(EFI_HANDLE image, EFI_SYSTEM_TABLE* system);

// The first instance of a protocol, or null.
template <typename Protocol>
Protocol* LocateProtocol(const EFI_GUID& guid = Protocol::Guid)
{
    void* interface = nullptr;
    return EFI_ERROR(BootServices->LocateProtocol(&guid, nullptr, &interface)) ? nullptr
                                                                               : static_cast<Protocol*>(interface);
}

// The instance on one handle, or null.
template <typename Protocol>
Protocol* HandleProtocol(EFI_HANDLE handle, const EFI_GUID& guid = Protocol::Guid)
{
    void* interface = nullptr;
    return EFI_ERROR(BootServices->HandleProtocol(handle, &guid, &interface)) ? nullptr
                                                                              : static_cast<Protocol*>(interface);
}

// Every handle that carries the protocol; empty when there is none.
Vector<EFI_HANDLE> LocateHandles(const EFI_GUID& protocol);
Vector<EFI_HANDLE> LocateAllHandles();

// A null handle is replaced by a new one.
EFI_STATUS InstallProtocol(EFI_HANDLE& handle, const EFI_GUID& guid, const void* interface);
EFI_STATUS InstallProtocolOnNewHandle(const EFI_GUID& guid, const void* interface);
EFI_STATUS UninstallProtocol(EFI_HANDLE handle, const EFI_GUID& guid, const void* interface);

// Wakes the drivers that wait for the GUID: installs a null interface and takes it away again.
void SignalProtocolGuid(const EFI_GUID& guid);

void* FindConfigurationTable(const EFI_GUID& guid);
