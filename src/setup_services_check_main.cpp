// SetupServicesCheckDxe.efi: only the test build of the board's volume carries it. When its variable asks for it,
// it waits for the advanced setup to offer its services, then writes the quiet-boot byte of the engine's settings
// through them and says in the debug log what the engine answered and whether its cached value stayed as stored.
#include "common/debug.h"
#include "common/event.h"
#include "common/services.h"
#include "common/variables.h"
#include "protocols/setup_services.h"
#include "runtime/entry.h"

#include <cstring>

namespace {

constexpr EFI_GUID CheckVendor = "2D5C8E41-7A39-4F0B-96E2-C1B4A8D37F65"_guid;
constexpr char16_t CheckVariable[] = u"SetupServicesCheck";
constexpr EFI_GUID EngineVendor = "C811FA38-42C8-4579-A9BB-60E94EDDFB34"_guid;
constexpr uint32_t EngineSettingsId = 5;
constexpr size_t QuietBootByte = 80;

Event ServicesReady;

void WriteThroughServices(EFI_EVENT, void*)
{
    auto* services = LocateProtocol<SETUP_SERVICES_PROTOCOL>();
    if (!services)
        return;
    // Once is enough: later openings of the advanced setup signal again.
    ServicesReady.Close();

    size_t size = 0;
    auto* stored = static_cast<uint8_t*>(services->ReadVariableById(EngineSettingsId, &size));
    if (!stored || size <= QuietBootByte) {
        PrintDebugMessage("SetupServicesCheck: no engine settings to write\n");
        FreePoolBuffer(stored);
        return;
    }
    Bytes changed;
    if (!changed.Assign(ByteSpan{stored, size})) {
        FreePoolBuffer(stored);
        return;
    }
    changed[QuietBootByte] = changed[QuietBootByte] == 2 ? 1 : 2;
    const EFI_STATUS status = services->WriteVariableById(EngineSettingsId, changed.data(), changed.size());
    PrintDebugMessage("SetupServicesCheck: writing the engine settings: %r\n", status);

    void* cached = nullptr;
    size_t cachedSize = 0;
    const bool found = !EFI_ERROR(services->FindCachedVariable(u"TyvUxeSetup", &EngineVendor, &cached, &cachedSize));
    const bool asStored = found && cachedSize == size && std::memcmp(cached, stored, size) == 0;
    PrintDebugMessage("SetupServicesCheck: the cached settings are %a\n", asStored ? "as stored" : "changed");
    FreePoolBuffer(stored);
}

} // namespace

EFI_STATUS ImageMain(EFI_HANDLE, EFI_SYSTEM_TABLE*)
{
    if (ReadVariableToPool(CheckVariable, CheckVendor).empty())
        return EFI_ABORTED;
    DeleteVariable(CheckVariable, CheckVendor);
    if (EFI_ERROR(ServicesReady.CreateProtocolNotify(SETUP_SERVICES_PROTOCOL::ReadyGroup, WriteThroughServices)))
        return EFI_ABORTED;
    PrintDebugMessage("SetupServicesCheck: waiting for the setup services\n");
    return EFI_SUCCESS;
}
