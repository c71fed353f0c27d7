// NetworkCheckDxe.efi: only the test build of the board's volume carries it. It runs the network check, when the
// variable asks for it, before the board connects its devices and starts the setup.
#include "runtime/entry.h"
#include "update/net/network_check.h"

EFI_STATUS ImageMain(EFI_HANDLE, EFI_SYSTEM_TABLE*)
{
    RunNetworkCheck();
    // Nothing stays: the client's protocols are gone again.
    return EFI_ABORTED;
}
