#include "common/services.h"

EFI_HANDLE ImageHandle;
EFI_SYSTEM_TABLE* SystemTable;
EFI_BOOT_SERVICES* BootServices;
EFI_RUNTIME_SERVICES* RuntimeServices;

namespace {

Vector<EFI_HANDLE> SearchHandles(EFI_LOCATE_SEARCH_TYPE search, const EFI_GUID* protocol)
{
    size_t count = 0;
    EFI_HANDLE* handles = nullptr;
    if (EFI_ERROR(BootServices->LocateHandleBuffer(search, protocol, nullptr, &count, &handles)))
        return {};
    return Vector<EFI_HANDLE>::Adopt(handles, count);
}

} // namespace

void KeepServiceTables(EFI_HANDLE image, EFI_SYSTEM_TABLE* system)
{
    ImageHandle = image;
    SystemTable = system;
    BootServices = system->BootServices;
    RuntimeServices = system->RuntimeServices;
}

Vector<EFI_HANDLE> LocateHandles(const EFI_GUID& protocol)
{
    return SearchHandles(ByProtocol, &protocol);
}

Vector<EFI_HANDLE> LocateAllHandles()
{
    return SearchHandles(AllHandles, nullptr);
}

EFI_STATUS InstallProtocol(EFI_HANDLE& handle, const EFI_GUID& guid, const void* interface)
{
    return BootServices->InstallProtocolInterface(&handle, &guid, EFI_NATIVE_INTERFACE, const_cast<void*>(interface));
}

EFI_STATUS InstallProtocolOnNewHandle(const EFI_GUID& guid, const void* interface)
{
    EFI_HANDLE handle = nullptr;
    return InstallProtocol(handle, guid, interface);
}

EFI_STATUS UninstallProtocol(EFI_HANDLE handle, const EFI_GUID& guid, const void* interface)
{
    return BootServices->UninstallProtocolInterface(handle, &guid, const_cast<void*>(interface));
}

void SignalProtocolGuid(const EFI_GUID& guid)
{
    EFI_HANDLE handle = nullptr;
    if (!EFI_ERROR(InstallProtocol(handle, guid, nullptr)))
        UninstallProtocol(handle, guid, nullptr);
}

void* FindConfigurationTable(const EFI_GUID& guid)
{
    for (const auto& table : std::span{SystemTable->ConfigurationTable, SystemTable->NumberOfTableEntries}) {
        if (table.VendorGuid == guid)
            return table.VendorTable;
    }
    return nullptr;
}
