// board.efi: the stock firmware starts it in place of an operating system. It carries the board's volume, or takes
// the one last flashed from its flash part, and has the firmware's own dispatcher start the setup driver from it.
#include "board/board.h"
#include "board/platform/image_verification.h"
#include "board/update/firmware_info.h"
#include "common/debug.h"
#include "common/services.h"
#include "runtime/entry.h"
#include "uefi/dxe_services.h"

extern "C" const uint8_t BoardVolume[], BoardVolumeEnd[];

namespace {

EFI_STATUS RunBoard()
{
    const auto* dxe = static_cast<EFI_DXE_SERVICES*>(FindConfigurationTable(EFI_DXE_SERVICES::Guid));
    if (!dxe)
        return EFI_UNSUPPORTED;

    // Images started from memory are verified from here on; the firmware flashed last is the one that runs.
    board::InstallImageVerification();
    const ByteSpan volume = board::ChooseStartVolume({BoardVolume, BoardVolumeEnd});
    board::PublishFirmwareFacts(volume);
    EFI_HANDLE volumeHandle = nullptr;
    if (const EFI_STATUS status = dxe->ProcessFirmwareVolume(volume.data(), volume.size(), &volumeHandle);
        EFI_ERROR(status))
        return status;

    board::StartDrivers();
    dxe->Dispatch();
    return board::RunBootManager();
}

} // namespace

EFI_STATUS ImageMain(EFI_HANDLE image, EFI_SYSTEM_TABLE*)
{
    BootServices->SetWatchdogTimer(0, 0, 0, nullptr);
    board::StartPlatform(image);
    PrintDebugMessage("Board: halted: %r\n", RunBoard());

    // Returning would unload the code behind the board's protocols.
    for (;;)
        BootServices->Stall(1'000'000);
}
