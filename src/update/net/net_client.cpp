#include "update/net/net_client.h"

#include "common/services.h"

NET_CLIENT_ADDRESSES NetClientAddresses;
DownloadProgress TransferProgress;

EFI_STATUS LocateServiceHandles(const EFI_GUID& binding, size_t* count, EFI_HANDLE** handles)
{
    if (!count || !handles)
        return EFI_INVALID_PARAMETER;
    return BootServices->LocateHandleBuffer(ByProtocol, &binding, nullptr, count, handles);
}

EFI_STATUS NetworkChild::Create(EFI_HANDLE agentHandle, EFI_HANDLE controller, const EFI_GUID& binding,
                                const EFI_GUID& wanted)
{
    Destroy();
    void* found = nullptr;
    EFI_STATUS status = BootServices->OpenProtocol(controller, &binding, &found, agentHandle, controller,
                                                   EFI_OPEN_PROTOCOL_GET_PROTOCOL);
    if (EFI_ERROR(status))
        return status;
    service = static_cast<EFI_SERVICE_BINDING_PROTOCOL*>(found);
    status = service->CreateChild(service, &child);
    if (EFI_ERROR(status) || !child) {
        child = nullptr;
        return EFI_ERROR(status) ? status : EFI_LOAD_ERROR;
    }
    status = BootServices->OpenProtocol(child, &wanted, &found, agentHandle, child, EFI_OPEN_PROTOCOL_BY_DRIVER);
    if (EFI_ERROR(status) || !found) {
        Destroy();
        return EFI_ERROR(status) ? status : EFI_LOAD_ERROR;
    }
    agent = agentHandle;
    protocol = &wanted;
    interface = found;
    return EFI_SUCCESS;
}

void NetworkChild::Destroy()
{
    if (interface)
        BootServices->CloseProtocol(child, protocol, agent, child);
    if (child)
        service->DestroyChild(service, child);
    interface = nullptr;
    child = nullptr;
}

EFI_STATUS Deadline::Start(uint64_t milliseconds)
{
    if (!event) {
        const EFI_STATUS status = event.Create(EVT_TIMER);
        if (EFI_ERROR(status))
            return status;
    }
    return event.SetTimer(TimerRelative, milliseconds);
}

bool Deadline::Passed() const
{
    return !event || event.IsSignalled();
}
