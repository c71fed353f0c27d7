// The handle database, protocol notifications and configuration tables.
#pragma once

#include "uefi/base.h"

#include <functional>

namespace sim {

void InstallHandleServices();

// Over all handles.
size_t InstalledProtocolCount();

// Is told of every installation, also of one that is taken back at once as a signal.
void WatchProtocolInstalls(std::function<void(const EFI_GUID&)> watcher);

// Records that `agent` holds the protocol on `handle` open for `controller` with these attributes, as a bus driver
// that has started does; OpenProtocolInformation reports it while the protocol stays installed.
void RecordOpenProtocol(EFI_HANDLE handle, const EFI_GUID& guid, EFI_HANDLE agent, EFI_HANDLE controller,
                        uint32_t attributes);

} // namespace sim
